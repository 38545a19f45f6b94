// Build tool: converts pictures to icon files.
//
//   write_icons <picture> <icon file> [<picture> <icon file> ...]
//
// Each picture (any format Qt reads, e.g. XPM) is written in the format its
// output's extension names: a Windows icon for ".ico" (Qt's "ico" image
// plugin), a PNG for ".png". Exits 0 when every file was written, 1 with a
// message on standard error otherwise.
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <cstdio>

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
        QImageWriter writer(QString::fromLocal8Bit(argv[i + 1]));
        if (!writer.write(picture.convertToFormat(QImage::Format_ARGB32))) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[i + 1],
                         writer.errorString().toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
