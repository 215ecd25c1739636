// Under a real X server (the test starts Xvfb), with no clipboard manager:
//   pegado_tras_salir_child dueno <texto>   puts the text on the clipboard, says "listo" and
//                                           exits a second later;
//   pegado_tras_salir_child pegar           shows the composer's text field, starts an owner
//                                           as above, pastes while it lives, waits for it to
//                                           exit and pastes again. Prints "vivo <n>" and
//                                           "muerto <n>" (the field's length after each
//                                           paste) and exits 0.

#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

void esperar(int ms) {
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int dueno(QApplication& app, const QString& texto) {
    QApplication::clipboard()->setText(texto);
    std::printf("listo\n");
    std::fflush(stdout);
    QTimer::singleShot(1000, &app, &QCoreApplication::quit);
    return app.exec();
}

int pegar(const QString& programa) {
    tolvan::CampoDeMensaje campo;
    campo.show();
    QProcess otro;
    otro.start(programa, {QStringLiteral("dueno"), QStringLiteral("hola desde otro programa")});
    if (!otro.waitForReadyRead(10'000)) return 3;
    esperar(300);
    campo.paste();
    std::printf("vivo %lld\n", static_cast<long long>(campo.toPlainText().size()));
    std::fflush(stdout);
    // The data the field saw stays known to the clipboard while its owner leaves.
    const QMimeData* datos = QApplication::clipboard()->mimeData();
    if (datos) datos->formats();
    if (!otro.waitForFinished(10'000)) return 4;
    esperar(300);
    campo.paste();
    std::printf("muerto %lld\n", static_cast<long long>(campo.toPlainText().size()));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QByteArray modo = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (modo == "dueno" && argc > 2) return dueno(app, QString::fromUtf8(argv[2]));
    if (modo == "pegar") return pegar(QCoreApplication::applicationFilePath());
    std::fprintf(stderr, "uso: pegado_tras_salir_child dueno <texto> | pegar\n");
    return 2;
}
