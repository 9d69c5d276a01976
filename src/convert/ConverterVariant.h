#pragma once
// What differs between the programs' converter windows. One window class
// (FrmVMain) with its file list, run and range picker serves splicer's
// converter window and frameshift's (and soundshift's) main window; each
// program hands it a description of its differences.

#include "shell/DialogService.h"
#include "shell/Form2.h"
#include "shell/WindowDesigns.h"

#include <QString>
#include <optional>

// A label of the window's own over its picture (frameshift's title).
struct TitleLabel {
    QString name;
    QString text;
    QString family;
    double pointSize = 9.75;
    bool bold = true;
    Design::TwipsBox box{};
    quint32 color = 0x000000;             // &HBBGGRR
};

// How files join the list.
struct AddRules {
    // Ask the engine for each file's length and refuse a length of 0; the
    // range columns then start as "0" and the length. Without: every
    // readable file is listed, the range columns read "Not selected".
    bool probeLength = true;
    // Report the files refused for their content once after a batch.
    bool reportRefused = true;
    // A folder, a vanished or unreadable entry is left out and reported
    // once after the batch (instead of a message per entry).
    bool skipUnreadable = false;
    QString dialogTitle = QStringLiteral("Add Video files");
    // The Open dialog's filter; empty keeps the filter the program set.
    QList<FileFilter> filters;
};

// The range picker's differences.
struct PickerVariant {
    QString objectName = QStringLiteral("frmVSplitter");
    QString saveButtonName = QStringLiteral("btnSaveSel");
    QString fontFamily = QStringLiteral("Arial");
    // "Save selection", "Clear selection" and the close button unload the
    // picker (the next opening loads it afresh); otherwise "Save selection"
    // hides it and it stays loaded.
    bool unloadOnSave = false;
};

struct ConverterVariant {
    QString program = QStringLiteral("splicer");
    QString objectName = QStringLiteral("frmVMain");
    int widthTwips = Design::Converter::Width;
    QString background = QStringLiteral("converter.png");   // beside the program
    QString icon = QStringLiteral("splicer.png");
    QString helpFile = QStringLiteral("splicer-guide.html");
    Form2::Program about = Form2::Splicer;
    std::optional<TitleLabel> title;
    Design::TwipsBox display = Design::Converter::VideoEdit1;   // the engine's display
    bool secondAddButton = true;          // GlossButton7
    // GlossButton7 as "Split" at this place instead: the range picker on
    // the selected row, like a double-click on the list (soundshift).
    std::optional<Design::TwipsBox> splitButton;
    // The sixteen video format buttons, the settings panel and the video
    // run. Without them the program puts its own formats into vkFrame12,
    // its settings in the panel's place, and its run through setRun().
    bool videoFormats = true;
    // Texts of the outside-pack controls (frames, check boxes, text boxes,
    // bars, command buttons).
    QString controlFont = QStringLiteral("Arial");
    // splicer shares one list menu and picker between two windows, routed
    // by WindowMode; a program with one window keeps no window mode and its
    // menu has no "Add Transaction".
    bool windowMode = true;
    // An About box open when an item finishes converting closes.
    bool aboutClosesOnFinish = false;
    AddRules add;
    PickerVariant picker;
};

// splicer's converter window ("splicer Conv").
ConverterVariant splicerConverter();
// The main window of a program with that one window (frameshift,
// soundshift): "Form1" with the program's picture, icon, guide and About
// box, no window mode, files listed without probing and unreadable ones
// reported once, and a picker that unloads at save.
ConverterVariant oneWindowConverter(const QString& program, int widthTwips, Form2::Program about,
                                    const TitleLabel& title);
// The Add Files filter the video lists share; the "All Video Formats"
// pattern and the JPEG caption differ per window.
QList<FileFilter> videoAddFilter(const QString& allVideoPattern, const QString& jpegCaption);
// The filter of splicer's Add Files dialog.
QList<FileFilter> splicerAddFilter();
