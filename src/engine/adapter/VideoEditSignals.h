#pragma once
// Ending a program on SIGTERM or SIGINT (a logout, Ctrl+C) without leaving
// half-written files: every running render of every engine is cancelled
// (its temporary file removed) and then the event loop quits with 128 plus
// the signal's number. One call in main(), after the application object
// exists; a second signal of the same kind ends the program at once.

void quitCleanlyOnSignals();
