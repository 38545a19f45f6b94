// Build tool: converts pictures to icon files.
//
//   write_icons <picture> <icon file> [<picture> <icon file> ...]
//
// Each picture (any format Qt reads, e.g. XPM) is written in the format its
// output's extension names: a Windows icon for ".ico", a PNG for ".png".
// The icon file is laid out here byte by byte, so that the same picture
// always gives the same bytes (a build is reproducible). Exits 0 when every
// file was written, 1 with a message on standard error otherwise.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstdio>

namespace {

void put16(QByteArray& out, std::uint32_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A Windows icon file holding one image of the picture, which is at most
// 256 pixels a side:
//
//   offset  size  meaning
//   0       6     header: 0, type 1 (icon), 1 image
//   6       16    the image's entry: width, height (0 for 256), 0 colours,
//                 0, 1 plane, 32 bits a pixel, the image's size, offset 22
//   22      40    the image's bitmap header: width, twice the height (colour
//                 rows and mask rows), 1 plane, 32 bits, no compression,
//                 the size of both, 0 resolution, 0 colours
//   62      w*h*4 the pixels, bottom row first: blue, green, red, alpha
//   ...     h*m   the mask, bottom row first: one bit a pixel, set where the
//                 pixel is wholly transparent, each row padded with zero bits
//                 to m bytes, a multiple of 4
QByteArray icon_file(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto width = static_cast<std::uint32_t>(image.width());
    const auto height = static_cast<std::uint32_t>(image.height());
    const std::uint32_t mask_row = (width + 31) / 32 * 4;
    const std::uint32_t pixels_size = width * height * 4 + mask_row * height;
    const std::uint32_t header_size = 40;

    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.append(static_cast<char>(width & 0xFF));
    out.append(static_cast<char>(height & 0xFF));
    out.append('\0');
    out.append('\0');
    put16(out, 1);
    put16(out, 32);
    put32(out, header_size + pixels_size);
    put32(out, 6 + 16);

    put32(out, header_size);
    put32(out, width);
    put32(out, height * 2);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, pixels_size);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);

    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) put32(out, image.pixel(x, y));  // 0xAARRGGBB
    }
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray row(static_cast<qsizetype>(mask_row), '\0');
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

bool write_icon(const QImage& picture, const QString& path, QString& error) {
    if (picture.width() > 256 || picture.height() > 256) {
        error = QStringLiteral("an icon is at most 256 pixels a side");
        return false;
    }
    QFile file(path);
    const QByteArray bytes = icon_file(picture);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool write_picture(const QImage& picture, const QString& path, QString& error) {
    if (path.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive))
        return write_icon(picture, path, error);
    QImageWriter writer(path);
    if (!writer.write(picture.convertToFormat(QImage::Format_ARGB32))) {
        error = writer.errorString();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // image plugins are found through the application
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: %s <picture> <icon file> [...]\n", argv[0]);
        return 1;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        QImage picture(QString::fromLocal8Bit(argv[i]));
        if (picture.isNull()) {
            std::fprintf(stderr, "%s: cannot read the picture %s\n", argv[0], argv[i]);
            return 1;
        }
        QString error;
        if (!write_picture(picture, QString::fromLocal8Bit(argv[i + 1]), error)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[i + 1],
                         error.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
