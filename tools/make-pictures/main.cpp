// Writes the icon (ICO and PNG sizes) and the banner into the folder given as the one argument.
// Run it with QT_QPA_PLATFORM=offscreen; it needs DejaVu Sans Bold (Debian's fonts-dejavu-core).

#include "banner.h"
#include "chip_icon.h"
#include "ico_file.h"
#include "palette.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextStream>

namespace {

const QString fontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

bool fail(const QString& message) {
    QTextStream(stderr) << "make-pictures: " << message << '\n';
    return false;
}

bool writeImage(const QImage& image, const QString& path, const char* format, int quality = -1) {
    QImageWriter writer(path, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return fail(path + QStringLiteral(": ") + writer.errorString());
    return true;
}

bool writeIcon(const QDir& folder) {
    QList<IcoImage> images;
    for (const int size : {16, 32, 48}) {
        const QImage flat = drawChipIcon(size, ChipStyle::Vga);
        const QImage shaded = drawChipIcon(size, ChipStyle::Shaded);
        images.append({toIndexed(flat, 16), transparencyMask(flat)});
        images.append({toIndexed(shaded, 256), transparencyMask(shaded)});
    }
    const QByteArray bytes = encodeIco(images);
    const QString path = folder.filePath(QStringLiteral("larvanto.ico"));
    QSaveFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit())
        return fail(path + QStringLiteral(": cannot write the icon"));
    return true;
}

bool writeIconPngs(const QDir& folder) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("larvanto-%1.png").arg(size);
        if (!writeImage(drawChipIcon(size), folder.filePath(name), "png"))
            return false;
    }
    return true;
}

bool writeBanner(const QDir& folder) {
    const int id = QFontDatabase::addApplicationFont(fontFile);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return fail(fontFile + QStringLiteral(": cannot load the font (fonts-dejavu-core)"));
    QFont face(families.first());
    face.setBold(true);
    return writeImage(drawBanner(face), folder.filePath(QStringLiteral("banner.jpg")), "jpeg", 92);
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        fail(QStringLiteral("usage: make-pictures OUTPUT_FOLDER"));
        return 2;
    }
    const QDir folder(args.at(1));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        fail(folder.path() + QStringLiteral(": cannot create the folder"));
        return 1;
    }
    const bool written = writeIcon(folder) && writeIconPngs(folder) && writeBanner(folder);
    return written ? 0 : 1;
}
