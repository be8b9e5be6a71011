// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pixel figures of the window designs are meant for 96 pixels per inch. Qt scales every figure
// by the screen's device pixel ratio itself; ScaleDpi adds what it leaves out, a logical
// resolution other than 96 (a desktop whose font DPI was raised).
class QWidget;

namespace nimbora {

// number × numerator / denominator with the exact product, rounded to the closest integer,
// halves away from zero (37.5 -> 38, -37.5 -> -38). 0 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

// n scaled from 96 pixels per inch to `ppi`.
int ScaleDpiBy(int n, int ppi);
// The logical pixels per inch of the window's screen (of the primary screen without one).
int LogicalPpi(const QWidget* window = nullptr);
// n design pixels in the window's logical pixels: ScaleDpiBy(n, LogicalPpi(window)).
int ScaleDpi(int n, const QWidget* window = nullptr);
// The screen's scale in per cent: logical pixels per inch times device pixel ratio, over 96
// (125 at 120 pixels per inch or a ratio of 1.25).
int ScreenScalePercent(const QWidget* window = nullptr);

} // namespace nimbora
