// Shows one state of a task's follow-up in one theme, to look at it by eye:
//   seguimiento_vistazo <state> <light|dark|high_contrast>
// States: vacio (the work form empty), adjuntos (text and attachments: two photos and two
// files), enviando (the same while the uploads run), fallo (after a failed send); each with
// the suffix "_angosto" in a narrow window.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb
// (scripts/screens).

#include "core/media/resultado_compartido.h"
#include "core/net/api_exception.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace tolvan;

namespace {

// Sends that wait, or fail as a closed task does.
class DestinoDeMuestra : public DestinoDelRegistro {
public:
    bool fallar = false;
    std::function<void(double)> progreso;
    ResultadoCompartido<bool> nunca;
    QCoro::Task<void> alRegistrar(QString, AdjuntosParaSubir, std::function<void(double)> p) override {
        progreso = p;
        if (fallar) throw ApiException(409, QStringLiteral("cerrada"));
        auto espera = nunca.esperar();
        co_await espera;
    }
};

QByteArray fotoDeMuestra(QColor a, QColor b) {
    QImage img(400, 300, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 400, 300);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

std::shared_ptr<AdjuntoParaSubir> adjunto(QByteArray bytes, const char* nombre, const char* tipo) {
    auto a = std::make_shared<AdjuntoParaSubir>();
    a->bytes = std::move(bytes);
    a->nombre = QString::fromUtf8(nombre);
    a->tipo = QString::fromUtf8(tipo);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("vacio");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    const bool angosto = estado.endsWith(QLatin1String("_angosto"));
    if (angosto) estado.chop(8);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(angosto ? 420 : 760, 520);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(20, 20, 20, 20);
    DestinoDeMuestra destino;
    destino.fallar = estado == QLatin1String("fallo");
    auto* form = new RegistrarTrabajo(destino, nullptr, &window);
    col->addWidget(form);
    col->addStretch(1);
    if (estado != QLatin1String("vacio")) {
        form->findChild<QPlainTextEdit*>(QStringLiteral("registrar-texto"))
            ->setPlainText(QStringLiteral("Revisé los certificados de staging: dos vencían el lunes y los renové. "
                                          "Falta probar el balanceador."));
        form->sumar(
            {adjunto(fotoDeMuestra(QColor(0x2E, 0x7D, 0x9A), QColor(0xE8, 0xC1, 0x7A)), "balanceador.png", "foto"),
             adjunto(fotoDeMuestra(QColor(0x8E, 0x5B, 0x3A), QColor(0xD9, 0xA4, 0x6B)), "captura.png", "captura"),
             adjunto(QByteArray(48 * 1024, 'x'), "registro-del-servidor-de-staging-completo.log", "archivo"),
             adjunto(QByteArray(2 * 1024 * 1024, 'x'), "certificados.zip", "archivo")});
    }
    window.move(0, 0);
    window.show();
    QTimer::singleShot(100, &window, [&] {
        if (estado == QLatin1String("enviando") || estado == QLatin1String("fallo")) {
            form->registrar();
            if (destino.progreso && estado == QLatin1String("enviando")) destino.progreso(0.42);
        }
    });
    QTimer::singleShot(600, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
