// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small windows on the base window for the GUI tests.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/BaseWindow.h"
#include "ui/WindowState.h"

namespace nimbora::test {

// A sizeable window with nested panels as the main window has them.
class TSizeableWindow : public TVemo_Allgemein {
    Q_OBJECT

public:
    // The panels are aligned top, right inside top, and bottom, while the one inside the group box
    // gets no alignment. This gives the tests aligned panels at two depths and one that belongs to
    // another container.
    explicit TSizeableWindow(QWidget* mainForm = nullptr)
        : TVemo_Allgemein(mainForm)
    {
        setObjectName(QStringLiteral("SizeableWindow"));
        setMinimumSize(300, 200);
        auto* layout = new QVBoxLayout(Panel());
        auto* top = new QFrame(Panel());
        top->setObjectName(QStringLiteral("PanelOben"));
        // The top panel holds the right-aligned panel, so alignments nest one level.
        SetPanelAlign(top, alTop);
        auto* inner = new QFrame(top);
        inner->setObjectName(QStringLiteral("Panel2"));
        SetPanelAlign(inner, alRight);
        auto* bottom = new QFrame(Panel());
        bottom->setObjectName(QStringLiteral("Panel1"));
        SetPanelAlign(bottom, alBottom);
        // Panels inside other containers are not the window's layout.
        auto* group = new QGroupBox(Panel());
        group->setObjectName(QStringLiteral("GroupBox1"));
        auto* hidden = new QFrame(group);
        hidden->setObjectName(QStringLiteral("PanelInGroup"));
        // Layout order: the top panel, then the group box, then the bottom panel.
        layout->addWidget(top);
        layout->addWidget(group);
        layout->addWidget(bottom);
    }
};

// A window of fixed size.
class TFixedWindow : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Minimum and maximum size are both 320 × 240, so the window cannot be resized.
    TFixedWindow()
    {
        setObjectName(QStringLiteral("FixedWindow"));
        setFixedSize(320, 240);
    }
};

// A dialog with two groups of inputs and a default button, for the keyboard rules.
class TInputWindow : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Group A puts a read-only edit between two edits and ends with a check box. Group B mixes an
    // edit, a multi-line text and a spin box. The third group has no object name, unlike gbA and
    // gbB.
    explicit TInputWindow(QWidget* mainForm = nullptr)
        : TVemo_Allgemein(mainForm)
    {
        setObjectName(QStringLiteral("InputWindow"));
        auto* layout = new QVBoxLayout(Panel());
        groupA = new QGroupBox(QStringLiteral("A"), Panel());
        groupA->setObjectName(QStringLiteral("gbA"));
        auto* la = new QVBoxLayout(groupA);
        e1 = new QLineEdit(groupA);
        readOnly = new QLineEdit(groupA);
        readOnly->setReadOnly(true);
        e2 = new QLineEdit(groupA);
        c3 = new QCheckBox(QStringLiteral("c3"), groupA);
        for (QWidget* w : {static_cast<QWidget*>(e1), static_cast<QWidget*>(readOnly), static_cast<QWidget*>(e2),
                           static_cast<QWidget*>(c3)})
            la->addWidget(w);

        groupB = new QGroupBox(QStringLiteral("B"), Panel());
        groupB->setObjectName(QStringLiteral("gbB"));
        auto* lb = new QVBoxLayout(groupB);
        e4 = new QLineEdit(groupB);
        memo = new QPlainTextEdit(groupB);
        spin = new QSpinBox(groupB);
        lb->addWidget(e4);
        lb->addWidget(memo);
        lb->addWidget(spin);

        unnamed = new QGroupBox(QStringLiteral("ohne Namen"), Panel());
        auto* lu = new QVBoxLayout(unnamed);
        u1 = new QLineEdit(unnamed);
        u2 = new QLineEdit(unnamed);
        lu->addWidget(u1);
        lu->addWidget(u2);

        ok = new QPushButton(QStringLiteral("OK"), Panel());
        // OK is the default button, and each click adds one to okPressed.
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okPressed; });
        cancel = new QPushButton(QStringLiteral("Abbrechen"), Panel());
        // Cancel starts disabled and is connected to QDialog::reject on this window.
        cancel->setEnabled(false);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        layout->addWidget(groupA);
        layout->addWidget(groupB);
        layout->addWidget(unnamed);
        layout->addWidget(ok);
        layout->addWidget(cancel);
    }

    QGroupBox* groupA;
    QGroupBox* groupB;
    QGroupBox* unnamed;
    QLineEdit* e1;
    QLineEdit* readOnly;
    QLineEdit* e2;
    QCheckBox* c3;
    QLineEdit* e4;
    QPlainTextEdit* memo;
    QSpinBox* spin;
    QLineEdit* u1;
    QLineEdit* u2;
    QPushButton* ok;
    QPushButton* cancel;
    // Counts the OK clicks, including those made through the default button.
    int okPressed = 0;
};

} // namespace nimbora::test
