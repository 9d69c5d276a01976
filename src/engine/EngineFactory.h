#pragma once
// Makes an engine for a window: the program's main passes the real one, tests
// a fake. The engine made is a child of `parent` (may be null).

#include <functional>

class IVideoEdit;
class QObject;

using EngineFactory = std::function<IVideoEdit*(QObject* parent)>;
