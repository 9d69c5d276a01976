#include "IVideoEdit.h"
