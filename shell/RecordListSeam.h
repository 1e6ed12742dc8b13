#pragma once
// SEAM for the record list dialog (CCallLogDlg, in views/): the main
// window's "Call Log" and "Phonebook" buttons call RunRecordListDialog.
// Replace the body in RecordListSeam.cpp with the real dialog:
//   CCallLogDlg dlg; dlg.m_strTitle = title; dlg.m_pRecords = &records;
//   dlg.m_bPhoneBook = bPhoneBook; return dlg.DoModal();
// The main window saves the phone book when the phone-book view returns
// IDOK (1); the call-log view's result is ignored.

#include <string>

#include "records/CallerRecord.h"

class QWidget;

int RunRecordListDialog(QWidget* mainWindow, const std::string& title, CallerTable& records,
                        int bPhoneBook);
