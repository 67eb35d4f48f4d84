// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class SystemInfo;

// The About box: the program's title, version, description and disclaimer,
// and a button that starts the system-information program. There is at most
// one; it is not modal, and OK (also Enter and Escape) closes and discards it.
//
// Controls carry their names as object names (picIcon, lblTitle, lblVersion,
// lblDescription, lblDisclaimer, cmdOK, cmdSysInfo).
class Frm_About : public QDialog {
    Q_OBJECT
public:
    ~Frm_About() override;

    // Shows the About box, creating and loading it when none is open; an open
    // one is shown again and brought to the front.
    static Frm_About& Open();
    // The open About box, or none.
    static Frm_About* Instance();

    // What the System Info button uses; none (the default) is the desktop's
    // own registry and programs.
    static void UseSystemInfo(SystemInfo* systemInfo);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Frm_About();

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
