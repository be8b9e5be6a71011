// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The twelve interface colours every window takes from the value store, and the colour values
// as the store keeps them: 32-bit numbers 0x00BBGGRR, or a system colour 0xFF0000nn that stands
// for a role of the Qt palette (0xFF00000F, the face of buttons and panels, is the window
// background; 0xFF000005 the background of inputs; ...).
#include <array>
#include <cstdint>
#include <string>

#include <QColor>
#include <QPalette>

class QWidget;

namespace nimbora {

class TSelfReg;

using TColor = std::uint32_t;

constexpr TColor clActiveCaption = 0xFF000002;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clGrayText = 0xFF000011;
constexpr TColor clInfoBk = 0xFF000018;
constexpr TColor clMoneyGreen = 0x00C0DCC0;
constexpr TColor clWhite = 0x00FFFFFF;

// The colour a value stands for in the given palette.
QColor ToQColor(TColor color, const QPalette& palette);
// Whether the value names a system colour.
bool IsSystemColor(TColor color);

// The twelve colours, in the order they are synchronised; the index into DialogColors().
enum TDialogColor : int {
    dcPanelBG,
    dcStatusBarBG,
    dcToolBarBG,
    dcRadiogroupBG,
    dcEditsBG,
    dcRxCalcEditBG,
    dcMemoBG,
    dcListBoxBG,
    dcGridBG,
    dcListsBG,
    dcTextFarbe,
    dcTextROFarbe,
    dcCount
};

// The store's name of a colour ("cl_PanelBG", ...) and its default.
const char* DialogColorName(TDialogColor which);
TColor DialogColorDefault(TDialogColor which);

// The process-wide colours; the defaults until SyncDialogColors read the store.
std::array<TColor, dcCount>& DialogColors();

// For each colour in turn: a REG_DWORD of its name in the application key becomes the colour
// (another type leaves it as it is); a missing value is written with the colour in use. The
// first window thus writes the defaults. False without a store.
bool SyncDialogColors(TSelfReg* reg);

// Gives the control (and, when `recursive`, every control inside it) the colours of its kind,
// replacing a colour only where the control still shows the default one: panels and scroll
// areas take cl_PanelBG, status bars cl_StatusBarBG, group boxes of radio buttons
// cl_RadiogroupBG, line edits, combo boxes, integer and date spin boxes cl_EditsBG, decimal
// spin boxes cl_RxCalcEditBG, multi-line edits cl_MemoBG, lists cl_ListBoxBG, tables
// cl_GridBG; text in inputs cl_TextFarbe.
void SetControlForXPtheme(QWidget* control, bool recursive);

// The marker a store value "Exp_Modus" asks for: a money-green window with a 2-pixel frame.
void ShowExpModus(QWidget* window);

} // namespace nimbora
