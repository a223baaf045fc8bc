// Pictures of the supervision filter bar with its selectors filled and of the department picker
// open with three columns, for people to look at. Written to the folder named by
// TAVRIN_SCREENSHOT_DIR (the build folder's screenshots/supervision).
#include "klocale.h"
#include "pcolumnmodel.h"
#include "pcolumnview.h"
#include "pcombobox.h"
#include "pselectdepartmentwidget.h"
#include "psupervisionfiltertoolbar.h"
#include "puengine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A parent of 0 marks a department at the top of the tree. The name is read as UTF-8, which the
// Chinese literals need.
WYXHttp::DeptInfo dept(int id, int parent, const char *name)
{
    WYXHttp::DeptInfo d;
    d.dept_id = id;
    d.parent_id = parent;
    d.dept_name = QString::fromUtf8(name);
    return d;
}

// Searches depth first, each entry's children before its next sibling, and returns the first entry
// whose ValueRole equals id. An invalid index means that no entry has it; the default parent
// starts the search at the top level.
QModelIndex findDept(const QAbstractItemModel *model, int id, const QModelIndex &parent = QModelIndex())
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (i.data(PColumnModel::ValueRole).toInt() == id)
            return i;
        const QModelIndex below = findDept(model, id, i);
        if (below.isValid())
            return below;
    }
    return {};
}

// Not a blank picture: text and edges in several shades.
int shades(const QImage &image)
{
    // Every second pixel in both directions, about a quarter of the picture, is enough to tell
    // text from a plain area.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return seen.size();
}
} // namespace

// Shows the filter bar with a small made-up organisation, opens the department picker with a click
// and saves a picture of each. The theme and style sheets are applied once before that. The checks
// cover layout gaps, column count and a minimum of colours; how the pictures look is left to
// people.
class TestSupervisionScreens : public QObject
{
    Q_OBJECT
private:
    // Set in initTestCase(), which also creates the folder, before save() uses it.
    QString m_dir;

    // Writes the file before counting shades, so a picture that fails for having 20 colours or
    // fewer is still there to look at.
    void save(const QPixmap &picture, const QString &name)
    {
        QVERIFY(!picture.isNull());
        const QString path = m_dir + QLatin1Char('/') + name + QStringLiteral(".png");
        QVERIFY2(picture.save(path), qPrintable(path));
        QVERIFY2(shades(picture.toImage()) > 20, qPrintable(name));
    }

private slots:
    void initTestCase()
    {
        // Without the variable the pictures go to screenshots/supervision below the current
        // directory.
        m_dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots/supervision"));
        QVERIFY(QDir().mkpath(m_dir));
        KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        PUEngine::initThemeColors();
        PUEngine::setTheme(1);
        // A sheet that cannot be opened is skipped without failing the test. The order of the
        // paths matters: between rules of equal specificity the later one wins.
        QByteArray sheets;
        for (const QString &path : {QStringLiteral(":/skin.css"), QStringLiteral(":/style/skin.css"),
                                    QStringLiteral(":/widgetkit.css"), QStringLiteral(":/all.css")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                sheets += file.readAll() + '\n';
        }
        qApp->setStyleSheet(QString::fromUtf8(sheets));
    }

    void filterBarAndPicker()
    {
        // The bar sits on the window's dark frame.
        QWidget frame;
        frame.setObjectName(QStringLiteral("frame"));
        // The selector limits the background to the frame itself. A bare declaration would apply
        // to the bar and its children too.
        frame.setStyleSheet(QStringLiteral("QWidget#frame{background:#2B2B2B;}"));
        frame.setAttribute(Qt::WA_StyledBackground);
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(12, 12, 12, 12);
        auto *bar = new PSupervisionFilterToolbar(&frame);
        layout->addWidget(bar);

        WYXHttp::RspOrgConfig config;
        config.org_id = 101;
        config.subject_list = {{1, QStringLiteral("数学")}, {2, QStringLiteral("语文")}, {3, QStringLiteral("英语")}};
        config.grade_list = {{1, QStringLiteral("一年级")}, {2, QStringLiteral("二年级")}};
        config.org_list = {{101, QStringLiteral("示范学校")}, {102, QStringLiteral("示范培训中心")}};
        // Three levels lie below department 10: 11 and 12, then 111 and 112 under 11, then 1111
        // under 111.
        config.dept_list = {dept(10, 0, "示范学校"), dept(11, 10, "小学部"), dept(12, 10, "初中部"),
                            dept(111, 11, "一年级组"), dept(112, 11, "二年级组"), dept(1111, 111, "一班")};
        bar->setFilterInfo(config);
        bar->subjectBox()->setCurrentIndex(1);
        frame.resize(1100, 62);
        frame.show();
        // The picture and the positions checked below need a window that is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::qWait(50);
        save(frame.grab(), QStringLiteral("filter_bar"));
        // Each caption keeps its gap to the selector before it and stands 6 px from its own.
        const QList<QPair<QWidget *, QWidget *>> pairs{{bar->subjectBox(), bar->findChild<QWidget *>(QStringLiteral("labelGrade"))},
                                                      {bar->gradeBox(), bar->findChild<QWidget *>(QStringLiteral("labelOrg"))}};
        // The gap runs from the selector's right edge to the next caption: a box at x 100 and 120
        // wide needs its caption at 235 or further. findChild() gives null for an unknown name, so
        // both pointers are checked before use.
        for (const auto &pair : pairs) {
            QVERIFY(pair.first && pair.second);
            QVERIFY2(pair.second->x() - (pair.first->x() + pair.first->width()) >= 15,
                     qPrintable(QString::number(pair.second->x() - (pair.first->x() + pair.first->width()))));
        }

        // Opened by a click on the department selector; a department of the second column opens
        // the third.
        QTest::mouseClick(bar->deptBox(), Qt::LeftButton);
        PSelectDepartmentWidget *picker = bar->departmentPicker();
        QTRY_VERIFY(picker->isVisible());
        // Department 11 is in the second column, under 10. Making it current fills a third column
        // with its children 111 and 112.
        picker->columnView()->setCurrentIndex(findDept(picker->model(), 11));
        QTRY_COMPARE(picker->columnView()->columnCount(), 3);
        QTest::qWait(50);
        save(picker->grab(), QStringLiteral("department_picker"));
        // At least 180 px for each of the three columns, 540 in all.
        QVERIFY(picker->width() >= 3 * 180);
    }
};

// The test uses widgets and qApp's style sheet, so it needs the QApplication this macro creates
// when Qt Widgets is in use.
QTEST_MAIN(TestSupervisionScreens)
#include "tst_supervisionscreens.moc"
