// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

#include <array>

class QLabel;
class TextBox;

// The spellbook header panel (fra_Spellbook): a frame without caption holding
// thirteen labelled boxes, one per spellbook header value. Boxes are numbered
// as the header fields are: 0 name, 1 level, 2 race, 3 class, 4 to 12 the
// entries for spell levels 1st to 9th.
class SpellbookPanel : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int Fields = 13;
    // The most a user may type into a box.
    static constexpr int TypingLimit = 45;

    explicit SpellbookPanel(QWidget* parent = nullptr);

    TextBox* Box(int field) const;
    QLabel* Label(int field) const;
    // The boxes in keyboard order: name, level, class, race, 1st to 9th.
    std::array<TextBox*, Fields> TabOrder() const;

private:
    std::array<TextBox*, Fields> m_boxes{};
    std::array<QLabel*, Fields> m_labels{};
};
