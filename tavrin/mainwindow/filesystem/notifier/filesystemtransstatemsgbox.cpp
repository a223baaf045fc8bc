/*
 * Builds the whole failed-conversion dialog in its constructor: title bar, icon, a line naming the
 * file, a first line of explanation and a fixed list of localized reasons. Everything sits in the
 * inner frame supplied by MaskLayerDlg. Nothing is updated later, and the text accessors read back
 * what the labels show.
 */
#include "filesystemtransstatemsgbox.h"

#include "commontitlebar.h"
#include "fileitem.h"
#include "filesystemstyle.h"
#include "klocale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

QLabel *reasonLine(const char *id, QWidget *parent)
{
    auto *label = new QLabel(ids(id), parent);
    label->setObjectName(QStringLiteral("FileSystemTransStateMsgBox_12px"));
    return label;
}
} // namespace

FileSystemTransStateMsgBox::FileSystemTransStateMsgBox(const QString &fileName, int code, const QString &msg,
                                                       QWidget *parent)
    : MaskLayerDlg(parent)
{
    // Closing deletes the object, so it must be created with new, and a plain pointer to it
    // dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 420);
    setObjectName(QStringLiteral("FileSystemTransStateMsgBox"));
    setStyleSheet(fileSystemStyleSheet());
    setTitleButtons(CloseButton);

    QWidget *frame = innerFrame();
    m_titleBar = new CommonTitleBar(frame);
    m_titleBar->setTitle(ids("IDS_TIP"));

    auto *icon = new QLabel(frame);
    icon->setObjectName(QStringLiteral("FileSystemTransStateMsgBox_icon"));
    icon->setFixedSize(40, 40);

    m_nameLabel = new QLabel(frame);
    m_nameLabel->setObjectName(QStringLiteral("FileSystemTransStateMsgBox_16px"));
    // The style sheet sets the label's font: polish first so the elision measures that font.
    m_nameLabel->ensurePolished();
    // Cuts names wider than 240 pixels in the middle, which keeps the beginning and the extension
    // visible. nameText() therefore returns the shortened form.
    const QString shown = m_nameLabel->fontMetrics().elidedText(fileName, Qt::ElideMiddle, 240);
    m_nameLabel->setText(ids("IDS_FILE_TRANS_FAILED").arg(QLatin1Char('"') + shown + QStringLiteral("\" ")));

    // A message passed by the caller wins; only an empty one is replaced by a line made from the
    // code and the full, uncut file name.
    m_firstLine = new QLabel(msg.isEmpty() ? makeConvertFailedFirstLine(code, fileName) : msg, frame);
    m_firstLine->setObjectName(QStringLiteral("FileSystemTransStateMsgBox_14px"));

    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addSpacing(27);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(m_nameLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addWidget(m_firstLine, 0, Qt::AlignHCenter);
    layout->addSpacing(40);

    auto *reasons = new QVBoxLayout;
    reasons->setContentsMargins(0, 0, 0, 0);
    reasons->setSpacing(0);
    reasons->addWidget(reasonLine("IDS_FS_TOOL_TIP_LINE2", frame));
    for (const char *id : {"IDS_FS_TOOL_TIP_LINE3", "IDS_FS_TOOL_TIP_LINE4", "IDS_FS_TOOL_TIP_LINE5"}) {
        reasons->addSpacing(10);
        reasons->addWidget(reasonLine(id, frame));
    }
    reasons->addSpacing(10);
    reasons->addWidget(reasonLine("IDS_FS_TOOL_TIP_LINE6", frame));
    reasons->addWidget(reasonLine("IDS_FS_TOOL_TIP_LINE7", frame));
    reasons->addSpacing(10);
    reasons->addWidget(reasonLine("IDS_FS_TOOL_TIP_LINE8", frame));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(30);
    row->addLayout(reasons);
    // Takes up the spare width, which keeps the reasons at the left behind the 30-pixel indent.
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
}

QString FileSystemTransStateMsgBox::nameText() const { return m_nameLabel->text(); }

QString FileSystemTransStateMsgBox::text() const { return m_firstLine->text(); }

} // namespace KX
