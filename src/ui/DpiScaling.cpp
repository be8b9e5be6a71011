// SPDX-License-Identifier: GPL-3.0-or-later
#include "DpiScaling.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdint>

namespace nimbora {

namespace {

const QScreen* ScreenOf(const QWidget* window)
{
    if (window != nullptr && window->screen() != nullptr)
        return window->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    // The product is formed in 64 bits, so 100000 × 100000 does not overflow before the division.
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t q = product / denominator;
    const std::int64_t r = product % denominator;
    // |r| * 2 >= |denominator|: at least half way, so away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<std::int64_t>(denominator)))
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

int ScaleDpiBy(int n, int ppi)
{
    // At 120 ppi, 25 becomes 3000 / 96 = 31 rest 24, which rounds down to 31.
    return ppi == 96 ? n : MulDiv(n, ppi, 96);
}

int LogicalPpi(const QWidget* window)
{
    const QScreen* screen = ScreenOf(window);
    // Without any screen the design resolution of 96 is used, so figures stay unscaled.
    return screen != nullptr ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

int ScaleDpi(int n, const QWidget* window)
{
    return ScaleDpiBy(n, LogicalPpi(window));
}

int ScreenScalePercent(const QWidget* window)
{
    const QScreen* screen = ScreenOf(window);
    if (screen == nullptr)
        return 100;
    const int ppi = static_cast<int>(std::lround(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
    return MulDiv(100, ppi, 96);
}

} // namespace nimbora
