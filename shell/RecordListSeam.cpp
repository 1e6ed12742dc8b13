// SEAM: stands in for the record list dialog until views/ provides it. It
// shows the records read-only, so the buttons already do something useful,
// and never returns IDOK, so nothing is saved because of it.
#include "shell/RecordListSeam.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "res/Resource.h"

int RunRecordListDialog(QWidget*, const std::string& title, CallerTable& records, int bPhoneBook) {
    QDialog dlg;
    dlg.setWindowTitle(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&dlg);
    auto* list = new QTreeWidget(&dlg);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Phone Number"),
                           bPhoneBook ? QStringLiteral("Last Call") : QStringLiteral("Call Time")});
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const CallerRecord& r = **it;
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::fromUtf8(FieldText(r.szName)));
        item->setText(1, QString::fromUtf8(FieldText(r.szPhoneNumber)));
        item->setText(2, QString::fromUtf8(FieldText(r.szCallTime)));
    }
    list->header()->resizeSections(QHeaderView::ResizeToContents);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg.resize(520, 360);
    dlg.exec();
    return IDCANCEL;
}
