#pragma once
// "Website-Berechtigungen": the answers the user gave to the sites' questions (site, what it
// asked for, "Zugelassen" or "Abgelehnt"), with "Entfernen" for the selected ones (the site
// asks again next time) and "Schließen". Modal to the window that opens it.

#include "forms/ui.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zarvo {

class SitePermissions;

class PermissionsDialog final : public QDialog
{
    Q_OBJECT
public:
    // A store that cannot be read or written is told in a box of boxes.
    PermissionsDialog(SitePermissions &answers, Boxes &boxes, QWidget *owner);

    // Opens the dialog on answers over owner, or raises the one open there; returns it.
    static PermissionsDialog *open(SitePermissions &answers, Boxes &boxes, QWidget *owner);

    QTreeWidget *answerList;
    QLabel *emptyLabel;
    QPushButton *removeButton;
    QPushButton *closeButton;

    void fill();
    void removeSelected();

private:
    SitePermissions &m_answers;
    Boxes &m_boxes;
};

} // namespace zarvo
