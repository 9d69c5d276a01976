#pragma once
// Places and sizes (twips) of the shaped windows' designs, shared by the
// windows and by the artwork generator, which draws each background around
// the places of its controls.

namespace Design {

struct TwipsBox {
    int left, top, width, height;
};

constexpr unsigned KeyColor = 0xFF00FF;        // &HBBGGRR magenta, see-through

namespace Splash {
constexpr int Width = 7725, Height = 4620;
constexpr TwipsBox Label1{3000, 3555, 2055, 375};
constexpr TwipsBox Label2{4560, 3200, 735, 375};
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
constexpr TwipsBox FilesListLV{360, 1380, 11055, 2055};
constexpr TwipsBox ProgressBar1{360, 3490, 11055, 200};
constexpr TwipsBox vkFrame12{120, 3735, 11415, 555};      // format buttons strip
constexpr TwipsBox SSTab1{4080, 4450, 7500, 3000};
constexpr TwipsBox VideoEdit1{240, 4800, 3735, 2655};
constexpr TwipsBox Image1{240, 7560, 2010, 1440};         // busy animation place
constexpr TwipsBox Label72{2280, 8205, 1215, 375};        // "Working........"
constexpr TwipsBox cmdStart{10100, 7780, 1050, 1050};
constexpr TwipsBox fraOutputFolder{4080, 7590, 5880, 600};
constexpr TwipsBox Label71{60, 150, 1500, 300};           // inside fraOutputFolder
constexpr TwipsBox savepath{1620, 120, 2970, 345};
constexpr TwipsBox GlossButton2{4680, 90, 1170, 405};     // "Browse ..."
constexpr TwipsBox GlossButton7{4080, 8310, 1650, 510};   // second "Add Files"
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
