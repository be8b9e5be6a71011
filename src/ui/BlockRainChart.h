// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bar chart of a design storm: one bar per step, its depth in mm over the time in minutes, with
// the axes labelled in the desktop's number format. Drawn with QPainter, so that it needs no
// chart library and prints the same at any screen scale.
#include <QWidget>
#include <vector>

namespace nimbora {

class TBlockRainChart final : public QWidget {
    Q_OBJECT

public:
    explicit TBlockRainChart(QWidget* parent);

    // The depths of the steps (mm, time order), each `iStep` minutes long; empty: no chart.
    void SetSteps(std::vector<double> steps, int iStep);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> FSteps;
    int FiStep = 0;
};

} // namespace nimbora
