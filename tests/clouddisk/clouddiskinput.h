#pragma once

// The cloud-disk page worked as a user works it: a click on a row, the row's menu, a name typed
// into a dialog and its OK button.
#include "filesystemtabledelegate.h"
#include "filesystemtablemodel.h"
#include "filesystemtableview.h"
#include "pcustominputwidget.h"
#include "pfilemoremenuwidget.h"
#include "pfilesysteminputdlg.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace clouddiskinput {

// A left click in the row's name cell, the row scrolled into view first.
inline bool clickRow(KX::FileSystemTableView *view, int row)
{
    if (row < 0 || row >= view->rowCount())
        return false;
    const QModelIndex index = view->fsModel()->index(row, 1);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    return true;
}

// A click on the row's check box.
inline bool tickRow(KX::FileSystemTableView *view, int row)
{
    if (row < 0 || row >= view->rowCount())
        return false;
    const QModelIndex index = view->fsModel()->index(row, 0);
    view->scrollTo(index);
    const QRect box = KX::FileSystemTableDelegate::checkRect(view->visualRect(index));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    return true;
}

// Presses the row's "more" button; the menu it opens, or null when none opened.
inline PFileMoreMenuWidget *openRowMenu(KX::FileSystemTableView *view, int row)
{
    if (row < 0 || row >= view->rowCount())
        return nullptr;
    view->scrollTo(view->fsModel()->index(row, 6));
    const QRect option = view->fsDelegate()->optionRect(row);
    if (option.isNull())
        return nullptr;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, option.center());
    PFileMoreMenuWidget *menu = view->fsDelegate()->moreMenu();
    return menu->isVisible() ? menu : nullptr;
}

inline bool chooseRename(KX::FileSystemTableView *view, int row)
{
    PFileMoreMenuWidget *menu = openRowMenu(view, row);
    if (!menu || !menu->renameButton()->isVisible())
        return false;
    QTest::mouseClick(menu->renameButton(), Qt::LeftButton);
    return true;
}

inline bool chooseDelete(KX::FileSystemTableView *view, int row)
{
    PFileMoreMenuWidget *menu = openRowMenu(view, row);
    if (!menu)
        return false;
    QTest::mouseClick(menu->deleteButton(), Qt::LeftButton);
    return true;
}

// Replaces the text as a user does: select all, delete, then type. Text beyond Latin-1 comes
// in as an input method commits it.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    bool latin = true;
    for (const QChar c : text)
        latin = latin && c.unicode() > 0x1f && c.unicode() < 0x7f;
    if (latin) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

inline void submit(PFileSystemInputDlg *dlg, const QString &text)
{
    typeInto(dlg->inputWidget()->lineEdit(), text);
    QTest::mouseClick(dlg->inputWidget()->okButton(), Qt::LeftButton);
}

} // namespace clouddiskinput
