/*
 * Checks where the program's window icon comes from: the current icon theme when that theme holds
 * a "quillock" icon, and otherwise the program's own pictures. The fixture points Qt's
 * process-wide theme search paths and theme name at an empty temporary hicolor theme in SetUp, and
 * restores them in TearDown. installThemeIcon fills that theme with a one-colour 48-pixel icon.
 * The tests compare quillockWindowIcon's pixels with that colour or with the 48-pixel built-in
 * picture.
 */
#include "platform/window_icon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An icon theme of the test's own, in place of the desktop's.
class WindowIcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(themes_.isValid());
        // The theme settings are global to the process, so they are saved for TearDown; otherwise
        // later tests would search a deleted folder.
        savedPaths_ = QIcon::themeSearchPaths();
        savedName_ = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes_.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    void TearDown() override
    {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedName_);
    }

    // A hicolor theme holding a 48-pixel "quillock" of one colour.
    void installThemeIcon(QColor colour)
    {
        const QString folder = themes_.filePath(QStringLiteral("hicolor/48x48/apps"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile index(themes_.filePath(QStringLiteral("hicolor/index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                    "[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(folder + QStringLiteral("/quillock.png")));
        QIcon::setThemeSearchPaths({themes_.path()}); // forgets what was looked up
    }

    static QRgb centre(const QIcon& icon)
    {
        // Every pixel of a one-colour icon is the fill colour, so the centre pixel tells the
        // colour without depending on how edges are scaled.
        return icon.pixmap(48, 48).toImage().pixel(24, 24);
    }

    QTemporaryDir themes_;
    QStringList savedPaths_;
    QString savedName_;
};

TEST_F(WindowIcon, IsTheBuiltInPictureWhenTheThemeHasNone)
{
    const QIcon icon = quillockWindowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    const QImage committed(QStringLiteral(":/quillock/48.png"));
    ASSERT_FALSE(committed.isNull());
    // A pixmap keeps its pixels premultiplied: compared so.
    const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
    EXPECT_EQ(icon.pixmap(48, 48).toImage().convertToFormat(premultiplied),
              committed.convertToFormat(premultiplied));
}

TEST_F(WindowIcon, IsTheThemesPictureWhenTheThemeHasOne)
{
    installThemeIcon(Qt::red);
    // Opaque red is the same whether or not the pixmap premultiplies its pixels, so no conversion
    // is needed here.
    EXPECT_EQ(centre(quillockWindowIcon()), QColor(Qt::red).rgba());
}

} // namespace
