/*
 * Wraps a PCustomInputWidget in a dialog and passes the setters on to it. Confirming only forwards
 * the text through sigOK and leaves the dialog open, while the close signal closes it. The entry
 * being worked on is stored as a value beside the input.
 */
#include "pfilesysteminputdlg.h"

#include "pcustominputwidget.h"

#include <QLabel>
#include <QVBoxLayout>

PFileSystemInputDlg::PFileSystemInputDlg(QWidget *parent) : PUContentDialog(parent)
{
    m_input = new PCustomInputWidget(this);
    setDialogFixedSize(340, 220);
    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_input);
    setContentMargin(contentMargins().left() / 2);
    setSeparatorVisible(false);
    connect(m_input, &PCustomInputWidget::sigOK, this, &PFileSystemInputDlg::sigOK);
    connect(m_input, &PCustomInputWidget::sigClose, this, &QDialog::close);
}

void PFileSystemInputDlg::setLabelText(const QString &text) { m_input->setLabelText(text); }

void PFileSystemInputDlg::setPlaceholderText(const QString &text) { m_input->setPlaceholderText(text); }

void PFileSystemInputDlg::setText(const QString &text) { m_input->setText(text); }

void PFileSystemInputDlg::setTipText(const QString &text, bool visible)
{
    m_input->setTipText(text, visible);
    // The label's visibility is set here as well, so passing false hides an earlier tip.
    m_input->tipLabel()->setVisible(visible);
}

// Null clears the stored entry to a default one, so item() can be called either way.
void PFileSystemInputDlg::setItem(const KX::FileItem *item) { m_item = item ? *item : KX::FileItem(); }
