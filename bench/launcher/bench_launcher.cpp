// Repaint of a 400 x 87 launch button in each look: theme 4 face, 48 x 48
// icon from the cache, "Tahoma" 18 bold caption with the outline effect
// (five text prints). Run with QT_QPA_PLATFORM=offscreen.
#include "launcher/PaintFrame.h"
#include "launcher/PaintSurface.h"
#include "controls/OleColor.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Set in `main` before the benchmarks run, then read by every `BM_Repaint` run.
QString g_iconPath;

ButtonFields launchButton()
{
    ButtonFields f;
    f.Caption = QStringLiteral("Video To Video             ");
    f.ForeColor = 0x602909;
    f.CaptionDisableColor = rgbOle(183, 182, 186);
    f.CaptionEffectColor = 0xFFFFFF;
    f.CaptionEffect = 4;
    f.CaptionAlignment = 5;
    f.Font = QFont(QStringLiteral("Tahoma"), 18, QFont::Bold);
    f.FontSet = true;
    f.Theme = 4;
    f.RoundedValue = 1;
    f.IconAlignment = 2;
    f.Icon = true;
    f.TransparencyICO = 100;
    f.Enabled = true;
    f.FocusDottedRect = true;
    return f;
}

void BM_Repaint(benchmark::State& state)
{
    ButtonFields f = launchButton();
    // Looks 0–4 map to normal, hover, focus, pressed (which also has focus) and disabled, matching
    // `names` and the 0–4 range below.
    const int look = int(state.range(0));
    f.IsMouseOver = look == 1;
    f.HasFocus = look == 2 || look == 3;
    f.IsPressed = look == 3;
    f.Enabled = look != 4;
    ButtonIcon icon;
    // Loaded once outside the timed loop, so only painting is measured.
    icon.ensureLoaded(g_iconPath);
    ImageSurface surface(QSize(400, 87));
    for (auto _ : state) {
        PaintFrame(f, surface, &icon).PaintButton();
        benchmark::DoNotOptimize(surface.image().constBits());
    }
    static const char* names[] = {"normal", "hover", "focus", "pressed", "disabled"};
    state.SetLabel(names[look]);
}
BENCHMARK(BM_Repaint)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // An existing platform setting is kept; it must be set before `QGuiApplication` is built.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Lives until `main` returns, so the icon file exists for every run.
    QTemporaryDir dir;
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(qRgba(40, 90, 200, 200));
    g_iconPath = dir.filePath(QStringLiteral("j.png"));
    img.save(g_iconPath, "PNG");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
