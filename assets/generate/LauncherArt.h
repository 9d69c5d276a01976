#pragma once
// launchpad's artwork: launcher.png, the icons j.png, a.png, m.png, aa.png,
// ss.png and the previews preview1.png .. preview5.png.

#include <QDir>

bool drawLauncherArt(const QDir& out);
