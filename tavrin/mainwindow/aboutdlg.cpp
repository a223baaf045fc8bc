#include "aboutdlg.h"

#include "klocale.h"
#include "pversion.h"

#include <QLabel>
#include <QVBoxLayout>

namespace KX {

AboutDlg::AboutDlg(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setFixedSize(360, 200);
    setTitleButtons(CloseButton);
    auto *column = new QVBoxLayout(innerFrame());
    auto *label = new QLabel(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")) + QLatin1Char(' ')
                                 + PVersion::current().toString(),
                             innerFrame());
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
}

} // namespace KX
