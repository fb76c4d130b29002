#include "frmPermissions.h"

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

frmPermissions::frmPermissions(SitePermissions &answers, QWidget *owner)
    : QDialog(owner)
    , m_answers(answers)
{
    setObjectName(QStringLiteral("frmPermissions"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    lblEmpty = new QLabel(QStringLiteral("Es sind keine Antworten gespeichert."), this);
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lstAnswers = new QTreeWidget(this);
    lstAnswers->setObjectName(QStringLiteral("lstAnswers"));
    lstAnswers->setAccessibleName(kTitle);
    lstAnswers->setRootIsDecorated(false);
    lstAnswers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstAnswers->setHeaderLabels({QStringLiteral("Website"), QStringLiteral("Berechtigung"), QStringLiteral("Antwort")});
    lstAnswers->header()->setStretchLastSection(false);
    lstAnswers->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstAnswers->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lstAnswers->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    cmdRemove = new QPushButton(QStringLiteral("Entfernen"), this);
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    cmdClose = new QPushButton(QStringLiteral("Schließen"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdRemove);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto *column = new QVBoxLayout(this);
    column->addWidget(lblEmpty);
    column->addWidget(lstAnswers, 1);
    column->addLayout(buttons);
    resize(620, 360);

    connect(cmdRemove, &QPushButton::clicked, this, [this] { dispatch([this] { cmdRemove_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(lstAnswers, &QTreeWidget::itemSelectionChanged, this,
            [this] { cmdRemove->setEnabled(!lstAnswers->selectedItems().isEmpty()); });
    fill();
}

frmPermissions *frmPermissions::open(SitePermissions &answers, QWidget *owner)
{
    if (auto *shown = owner ? owner->findChild<frmPermissions *>(QString(), Qt::FindDirectChildrenOnly) : nullptr) {
        shown->fill();
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    const QString problem = answers.load();
    auto *dialog = new frmPermissions(answers, owner);
    dialog->show();
    if (!problem.isEmpty())
        boxes().messageBox(problem, kTitle, MsgIcon::Warning);
    return dialog;
}

void frmPermissions::fill()
{
    lstAnswers->clear();
    const QList<SitePermissions::Entry> entries = m_answers.entries();
    for (const SitePermissions::Entry &e : entries) {
        auto *item = new QTreeWidgetItem(lstAnswers, {e.site, sitepermissions::featureName(e.feature),
                                                      e.allowed ? QStringLiteral("Zugelassen") : QStringLiteral("Abgelehnt")});
        item->setData(0, kSiteRole, e.site);
        item->setData(0, kFeatureRole, int(e.feature));
    }
    lblEmpty->setVisible(entries.isEmpty());
    cmdRemove->setEnabled(false);
}

void frmPermissions::cmdRemove_Click()
{
    QList<SitePermissions::Entry> chosen;
    for (const SitePermissions::Entry &e : m_answers.entries())
        for (QTreeWidgetItem *item : lstAnswers->selectedItems())
            if (item->data(0, kSiteRole).toString() == e.site && item->data(0, kFeatureRole).toInt() == int(e.feature))
                chosen.append(e);
    const QString problem = m_answers.revoke(chosen);
    fill();
    if (!problem.isEmpty())
        boxes().messageBox(problem, kTitle, MsgIcon::Warning);
}

} // namespace zarvo
