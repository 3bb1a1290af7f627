#include "UI/Tray/ClearHistoryDialog.h"

#include "Core/HistoryStore.h"
#include "Platform/AppInfo.h"
#include "Support/L10n.h"

#include <QList>
#include <QMessageBox>
#include <QPushButton>

void ClearHistoryDialog::present()
{
    present(HistoryStore::shared(), L10n::shared(), &ClearHistoryDialog::runMessageBox);
}

void ClearHistoryDialog::present(HistoryStore& history, const L10n& l10n, const Presenter& presenter)
{
    switch (presenter(alert(l10n))) {
    case 0:
        history.clear(true);
        break;
    case 1:
        history.clear(false);
        break;
    default:
        break;
    }
}

ClearHistoryDialog::Alert ClearHistoryDialog::alert(const L10n& l10n)
{
    return {l10n.string(QStringLiteral("clear.title")),
            l10n.string(QStringLiteral("clear.body")),
            {l10n.string(QStringLiteral("clear.keepPins")), l10n.string(QStringLiteral("clear.all")),
             l10n.string(QStringLiteral("common.cancel"))}};
}

int ClearHistoryDialog::runMessageBox(const Alert& alert)
{
    QMessageBox box(QMessageBox::Warning, AppInfo::productName(), alert.title);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(alert.body);
    QList<QPushButton*> buttons;
    // One role for all: the buttons stay in the order given on every desktop's button layout, and the
    // answer is read from the button itself.
    for (const QString& title : alert.buttons)
        buttons.append(box.addButton(title, QMessageBox::ActionRole));
    if (!buttons.isEmpty()) {
        box.setDefaultButton(buttons.first());
        box.setEscapeButton(buttons.last());
    }
    // Comes to the front even though another application is active.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}
