// The merge window's Transaction button, Start and cancel: the transition
// picker and the merge job fill these in.
#include "merge/FrmVMerger.h"

void FrmVMerger::AddTran() {}

void FrmVMerger::StartMergeJob() {}

void FrmVMerger::CancelConversion() {}
