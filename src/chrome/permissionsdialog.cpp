#include "permissionsdialog.h"

#include "core/failure.h"
#include "engine/sitepermissions.h"
#include "forms/ui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zarvo {
namespace {
const QString kTitle = QStringLiteral("Website-Berechtigungen");
// Each row names its answer by site and feature: the list in the store may have changed since
// the row was made (another window answered a question meanwhile).
constexpr int kSiteRole = Qt::UserRole;
constexpr int kFeatureRole = Qt::UserRole + 1;
} // namespace

PermissionsDialog::PermissionsDialog(SitePermissions &answers, Boxes &boxes, QWidget *owner)
    : QDialog(owner)
    , m_answers(answers)
    , m_boxes(boxes)
{
    setObjectName(QStringLiteral("PermissionsDialog"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    emptyLabel = new QLabel(QStringLiteral("Es sind keine Antworten gespeichert."), this);
    emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    answerList = new QTreeWidget(this);
    answerList->setObjectName(QStringLiteral("answerList"));
    answerList->setAccessibleName(kTitle);
    answerList->setRootIsDecorated(false);
    answerList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    answerList->setHeaderLabels({QStringLiteral("Website"), QStringLiteral("Berechtigung"), QStringLiteral("Antwort")});
    answerList->header()->setStretchLastSection(false);
    answerList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    answerList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    answerList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    removeButton = new QPushButton(QStringLiteral("Entfernen"), this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    closeButton = new QPushButton(QStringLiteral("Schließen"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(removeButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto *column = new QVBoxLayout(this);
    column->addWidget(emptyLabel);
    column->addWidget(answerList, 1);
    column->addLayout(buttons);
    resize(620, 360);

    connect(removeButton, &QPushButton::clicked, this, [this] { dispatch([this] { removeSelected(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(answerList, &QTreeWidget::itemSelectionChanged, this,
            [this] { removeButton->setEnabled(!answerList->selectedItems().isEmpty()); });
    fill();
}

PermissionsDialog *PermissionsDialog::open(SitePermissions &answers, Boxes &boxes, QWidget *owner)
{
    if (auto *shown = owner ? owner->findChild<PermissionsDialog *>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
        shown->fill();
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    const QString problem = answers.load();
    auto *dialog = new PermissionsDialog(answers, boxes, owner);
    dialog->show();
    if (!problem.isEmpty())
        boxes.messageBox(problem, kTitle, MsgIcon::Warning);
    return dialog;
}

void PermissionsDialog::fill()
{
    answerList->clear();
    const QList<SitePermissions::Entry> entries = m_answers.entries();
    for (const SitePermissions::Entry &e : entries) {
        auto *item = new QTreeWidgetItem(answerList, {e.site, sitepermissions::featureName(e.feature),
                                                      e.allowed ? QStringLiteral("Zugelassen") : QStringLiteral("Abgelehnt")});
        item->setData(0, kSiteRole, e.site);
        item->setData(0, kFeatureRole, int(e.feature));
    }
    emptyLabel->setVisible(entries.isEmpty());
    removeButton->setEnabled(false);
}

void PermissionsDialog::removeSelected()
{
    QList<SitePermissions::Entry> chosen;
    for (const SitePermissions::Entry &e : m_answers.entries())
        for (QTreeWidgetItem *item : answerList->selectedItems())
            if (item->data(0, kSiteRole).toString() == e.site && item->data(0, kFeatureRole).toInt() == int(e.feature))
                chosen.append(e);
    const QString problem = m_answers.revoke(chosen);
    fill();
    if (!problem.isEmpty())
        m_boxes.messageBox(problem, kTitle, MsgIcon::Warning);
}

} // namespace zarvo
