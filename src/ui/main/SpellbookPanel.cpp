// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/SpellbookPanel.h"

#include "model/TW_Error.h"
#include "ui/toolkit/TextBox.h"
#include "ui/toolkit/Twips.h"

#include <QLabel>

namespace {

// One box and its label: their object names, the caption, the label's left edge, and the box's
// left, top and width, in twips.
struct Place {
    const char* box;
    const char* label;
    const char* caption;
    int labelLeft;
    int left;
    int top;
    int width;
};

// In header field order; positions in twips within the frame. Each label runs
// from its own left to its box.
constexpr std::array<Place, SpellbookPanel::Fields> Places = {{
    {"txt_SB", "lbl_SB", "Spellbook:", 120, 960, 240, 2295},
    {"txt_Level", "lbl_Level", "Level:", 3480, 4080, 240, 1335},
    {"txt_Race", "lbl_Race", "Race:", 2880, 3480, 600, 1935},
    {"txt_Class", "lbl_Class", "Class:", 120, 720, 600, 2055},
    {"txt_1", "lbl_1", "1st:", 120, 480, 960, 375},
    {"txt_2", "lbl_2", "2nd:", 1080, 1560, 960, 375},
    {"txt_3", "lbl_3", "3rd:", 2160, 2640, 960, 375},
    {"txt_4", "lbl_4", "4th:", 3240, 3720, 960, 375},
    {"txt_5", "lbl_5", "5th:", 4320, 4800, 960, 375},
    {"txt_6", "lbl_6", "6th:", 480, 960, 1320, 375},
    {"txt_7", "lbl_7", "7th:", 1560, 2040, 1320, 375},
    {"txt_8", "lbl_8", "8th:", 2640, 3120, 1320, 375},
    {"txt_9", "lbl_9", "9th:", 3720, 4200, 1320, 375},
}};

// One height for every box and one for every label; each label is centred on its box.
constexpr int BoxHeight = 285;
constexpr int LabelHeight = 255;

}  // namespace

// Makes the thirteen label and box pairs in field order, then chains the tab order.
SpellbookPanel::SpellbookPanel(QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("fra_Spellbook"));
    setAccessibleName(QStringLiteral("Spellbook"));
    setFlat(false);
    for (int field = 0; field < Fields; ++field) {
        const Place& p = Places[static_cast<std::size_t>(field)];
        const QString caption = QString::fromLatin1(p.caption);

        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(p.label));
        // The label sits (285 - 255) / 2 = 15 twips below the box top, and its width runs up to
        // the box; "Level:" spans 3480 to 4080, which is 600 twips.
        label->setGeometry(TwipsRect(p.labelLeft, p.top + (BoxHeight - LabelHeight) / 2,
                                     p.left - p.labelLeft, LabelHeight));

        auto* box = new TextBox(this);
        box->setObjectName(QString::fromLatin1(p.box));
        box->setGeometry(TwipsRect(p.left, p.top, p.width, BoxHeight));
        box->SetTypingLimit(TypingLimit);
        // For example, "1st:" becomes "1st".
        box->setAccessibleName(caption.chopped(1));  // without the colon
        label->setBuddy(box);

        m_boxes[static_cast<std::size_t>(field)] = box;
        m_labels[static_cast<std::size_t>(field)] = label;
    }
    const auto order = TabOrder();
    // Links each box to the next in TabOrder's sequence: twelve links for thirteen boxes.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

TextBox* SpellbookPanel::Box(int field) const {
    // Valid fields are 0 to 12; any other value throws instead of indexing past the array.
    if (field < 0 || field >= Fields) {
        throw OutOfRangeError(TW_Error::SubscriptOutOfRange);
    }
    return m_boxes[static_cast<std::size_t>(field)];
}

QLabel* SpellbookPanel::Label(int field) const {
    if (field < 0 || field >= Fields) {
        throw OutOfRangeError(TW_Error::SubscriptOutOfRange);
    }
    return m_labels[static_cast<std::size_t>(field)];
}

std::array<TextBox*, SpellbookPanel::Fields> SpellbookPanel::TabOrder() const {
    std::array<TextBox*, Fields> order = m_boxes;
    // Fields 2 and 3 are race and class; only the keyboard order swaps them, and the boxes keep
    // their field numbers.
    std::swap(order[2], order[3]);  // class comes before race
    return order;
}
