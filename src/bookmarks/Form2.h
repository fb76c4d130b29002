#pragma once

#include "files/bookmarkfile.h"
#include "forms/forms.h"
#include "forms/layout.h"

#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace zarvo {

// The bookmarks dialog "Lesezeichen": lists the bookmark file, adds the page the main window
// showed, removes, saves, and opens an entry in the start-up main window. Modeless, one at a
// time; the file changes only on "Speichern". Being a plain window, not a QDialog, it has no
// default or cancel button: Enter and Esc press nothing.
class Form2 : public Form
{
    Q_OBJECT
public:
    // The bookmark file is read and written through disk.
    Form2(forms::Runtime &runtime, const core::FileLayer &disk);
    // The address that "Hinzufügen" adds.
    QString Tag;

    QListWidget *List1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Command3 = nullptr;
    QPushButton *Command4 = nullptr;

    static const std::vector<layout::Row<Form2>> &controlTable();

    // The selected entry's index, or -1 when none is selected.
    int ListIndex() const;
    QStringList entries() const;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void List1_DblClick();

protected:
    void Form_Load() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bookmarks::BookmarkFile m_bookmarkFile;
};

} // namespace zarvo
