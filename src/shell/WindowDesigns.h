#pragma once
// Places and sizes (twips) of the shaped windows' designs, shared by the
// windows and by the artwork generator, which draws each background around
// the places of its controls.

namespace Design {

struct TwipsBox {
    int left, top, width, height;
};

constexpr unsigned KeyColor = 0xFF00FF;        // &HBBGGRR magenta, see-through
// Texts on the converter windows' dark title band (the subtitle drawn in the
// picture, frameshift's and soundshift's title labels): light grey-blue.
constexpr unsigned TitleTextColor = 0xCDB6AA;  // &HBBGGRR

namespace Splash {
constexpr int Width = 7725, Height = 4620;
constexpr TwipsBox Label1{3000, 3555, 2055, 375};
constexpr TwipsBox Label2{4560, 3200, 735, 375};
}

// The splash frameshift, soundshift and launchpad share: the same size,
// labels placed per program.
namespace Frmin {
constexpr int Width = 7725, Height = 4620;
constexpr TwipsBox FrameshiftLabel1{3120, 3570, 1575, 375};
constexpr TwipsBox FrameshiftLabel2{4540, 3195, 735, 375};
constexpr TwipsBox SoundshiftLabel1{1665, 3520, 4575, 375};
constexpr TwipsBox Label2{4550, 3195, 735, 375};          // soundshift and launchpad
}

namespace Converter {
constexpr int Width = 11655, Height = 9045;
constexpr TwipsBox GlossButton4{10680, 30, 350, 350};     // minimise
constexpr TwipsBox GlossButton5{11040, 30, 350, 350};     // close
constexpr TwipsBox btnAddFiles{240, 600, 1650, 690};
constexpr TwipsBox btnRemoveSel{1800, 600, 1650, 690};
constexpr TwipsBox btnClearList{3360, 600, 1650, 690};
constexpr TwipsBox GlossButton9{8040, 600, 1650, 690};    // Help
constexpr TwipsBox GlossButton10{9600, 600, 1650, 690};   // About
constexpr TwipsBox Shape1{240, 1680, 11235, 2055};        // frame line around the list
constexpr TwipsBox FilesListLV{360, 1740, 11055, 1755};
constexpr TwipsBox ProgressBar1{360, 3490, 11055, 200};
constexpr TwipsBox vkFrame12{240, 3800, 11235, 975};      // format buttons and output folder
constexpr TwipsBox SSTab1{4080, 4450, 7500, 3000};
constexpr TwipsBox VideoEdit1{240, 4800, 3735, 2655};
constexpr TwipsBox Image1{240, 7560, 2010, 1440};         // busy animation place
constexpr TwipsBox Label72{2280, 8205, 1215, 375};        // "Working........"
constexpr TwipsBox cmdStart{10100, 7780, 1050, 1050};
// The output folder row: a band of its own under the settings tabs, from
// the busy animation's place to Start's seat, so that a home folder's path
// shows whole.
constexpr TwipsBox fraOutputFolder{2310, 7620, 7470, 390};
constexpr TwipsBox Label71{0, 60, 1410, 300};             // inside fraOutputFolder
constexpr TwipsBox savepath{1440, 15, 5025, 345};
constexpr TwipsBox GlossButton2{6525, 0, 945, 390};       // "Browse ..."
constexpr TwipsBox GlossButton7{4080, 8220, 1650, 510};   // second "Add Files"
}

// frameshift's converter window where it differs from splicer's.
namespace Frameshift {
constexpr int Width = 11670;
constexpr TwipsBox Label73{3480, 120, 2055, 255};         // title label
constexpr TwipsBox VideoEdit1{240, 4850, 3735, 2535};
}

// soundshift's window where it differs from splicer's.
namespace Soundshift {
constexpr int Width = 11685;
constexpr int PictureWidth = 11670;                       // the picture is 778 pixels wide
constexpr TwipsBox lblConv{3480, 120, 2055, 255};         // input mode label
constexpr TwipsBox GlossButton7{4920, 600, 1650, 690};    // "Split"
constexpr TwipsBox SSTab1{4130, 4440, 7455, 3000};        // the audio settings tabs
}

// The merge window: the converter window's frame and places, with its
// own list area, the buttons right of the list, and the settings lower down.
namespace Merger {
using namespace Converter;
constexpr TwipsBox Label73{3480, 90, 1935, 255};          // "Video Merge"
constexpr TwipsBox Shape1{240, 1680, 11235, 2415};
constexpr TwipsBox FilesListLV{360, 1740, 9680, 1995};
constexpr TwipsBox vkCommand1{10080, 2040, 1305, 300};    // "    UP"
constexpr TwipsBox vkCommand2{10080, 2400, 1305, 300};    // "Down"
constexpr TwipsBox btnAddTran{10080, 2760, 1305, 375};    // "Transaction"
constexpr TwipsBox vkCommand3{10080, 3240, 1305, 375};    // "Split"
constexpr TwipsBox ProgressBar1{360, 3840, 11055, 195};
constexpr TwipsBox vkFrame12{240, 4155, 11235, 615};      // format buttons only
constexpr TwipsBox SSTab1{4080, 4815, 7500, 2640};
}

namespace About {
constexpr int Width = 6915, Height = 3855;
constexpr TwipsBox vkCommand1{5040, 3420, 1695, 375};
constexpr TwipsBox Label1{5160, 1275, 1700, 300};
constexpr TwipsBox VersionL{1800, 1680, 1600, 255};
constexpr TwipsBox BuildL{3480, 1680, 1500, 255};
constexpr TwipsBox Label18{1800, 2280, 900, 255};
constexpr TwipsBox SiteURLL{2760, 2280, 3900, 255};
constexpr TwipsBox Label16{1800, 2520, 900, 255};
constexpr TwipsBox SiteEmailL{2760, 2520, 3900, 255};
}

} // namespace Design
