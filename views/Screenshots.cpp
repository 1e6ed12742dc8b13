// Renders the record views with sample records into PNG files, for the
// documentation: belvox-views-screenshots OUTPUT_FOLDER (run under a display,
// e.g. xvfb-run).
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

#include "res/Resource.h"
#include "views/CallLogDlg.h"
#include "views/ContactDlg.h"
#include "views/ListCtrlEx.h"

namespace {

// The speak text defaults to empty. Only the phone book samples pass one.
std::unique_ptr<CallerRecord> Record(const char* name, const char* number, const char* time,
                                     const char* speak = "") {
    auto r = NewCallerRecord();
    SetRecordField(r->szName, name);
    SetRecordField(r->szPhoneNumber, number);
    SetRecordField(r->szCallTime, time);
    SetRecordField(r->szSpeakText, speak);
    return r;
}

bool Save(QWidget& w, const QString& path) {
    // Lets pending show, layout and paint events run before the widget is grabbed into a pixmap.
    QApplication::processEvents();
    const bool ok = w.grab().save(path);
    // Prints one line per image, so a run can be checked from its output alone.
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    return ok;
}

// Shows the notice that a long sort paints over the rows.
class NoticeList : public CListCtrlEx {
public:
    // Sets the protected sort state directly, with the ascending direction, so the notice can be
    // drawn without sorting more than kLongSortRows rows.
    void ShowNotice() {
        m_bLongSort = true;
        m_bSortAscending = true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an argument the images go to the current folder. mkpath also creates any missing
    // parent folders.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    // Each Save is and-ed in, so a single failed write makes the exit status 1.
    bool ok = true;

    CallerTable calls;
    calls.push_back(Record("(none)", "4155550132", "Mon Mar 03 2008 (09:12:44 AM)"));
    calls.push_back(Record("Mom", "5557771212", "Mon Mar 03 2008 (12:05:10 PM)"));
    calls.push_back(Record("Office", "2125550199", "Mon Mar 03 2008 (02:15:30 PM)"));
    // "anonymous" has no leading digits, so the number sort reads it as zero.
    calls.push_back(Record("(none)", "anonymous", "Tue Mar 04 2008 (12:20:03 AM)"));
    calls.push_back(Record("Mom", "5557771212", "Tue Mar 04 2008 (08:41:05 AM)"));
    calls.push_back(Record("Dr. Weber", "3035550111", "Tue Mar 04 2008 (10:02:57 AM)"));

    CallerTable book;
    book.push_back(Record("Mom", "5557771212", "Tue Mar 04 2008 (08:41:05 AM)", "Mom is calling"));
    book.push_back(Record("Office", "2125550199", "Mon Mar 03 2008 (02:15:30 PM)", "The office"));
    book.push_back(Record("Dr. Weber", "3035550111", "Tue Mar 04 2008 (10:02:57 AM)",
                          "Doctor Weber's practice"));
    // An empty call time is the case RecordCellText shows as "none".
    book.push_back(Record("Friend", "5557771213", "", "Incoming call from Friend"));

    {
        CCallLogDlg dlg;
        dlg.m_strTitle = QStringLiteral("Incoming Call Log");
        dlg.m_pRecords = &calls;
        dlg.m_bPhoneBook = 0;
        dlg.show();
        ok &= Save(dlg, out + "/call-log-view.png");
        dlg.reject();
    }
    {
        CCallLogDlg dlg;
        dlg.m_strTitle = QStringLiteral("PhoneBook");
        dlg.m_pRecords = &book;
        dlg.m_bPhoneBook = 1;
        dlg.show();
        dlg.m_List->SelectItem(2);
        ok &= Save(dlg, out + "/phonebook-view.png");
        dlg.reject();
    }
    {
        CContactDlg editor;
        editor.m_strTitle = QStringLiteral("Edit Contact");
        // The editor works on the book's own record, and book outlives this block.
        editor.m_pRecord = book[0].get();
        editor.show();
        ok &= Save(editor, out + "/contact-editor.png");
        editor.reject();
    }
    {
        // A NoticeList rather than a plain CListCtrlEx, because only a subclass can reach the
        // protected sort state.
        NoticeList list;
        list.resize(420, 200);
        list.InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 130);
        list.InsertColumn(1, QStringLiteral("Phone Number"), Qt::AlignLeft, 100);
        list.InsertColumn(2, QStringLiteral("Call Time"), Qt::AlignLeft, 175);
        // A single row is enough, since the notice comes from ShowNotice and not from a real long
        // sort.
        list.InsertItem(0, "Mom");
        list.show();
        // Called after show(). Save then processes events and grabs the widget, notice included.
        list.ShowNotice();
        ok &= Save(list, out + "/sort-notice.png");
    }
    return ok ? 0 : 1;
}
