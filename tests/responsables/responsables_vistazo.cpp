// Shows one state of the assignee picker or the assignee chips in one theme, to look at it
// by eye:
//   responsables_vistazo <state> <light|dark|high_contrast>
// States: selector (six members, two chosen, two with a photo), busqueda (a search in
// capitals that two of them match), sin_coincidencias (a search that matches nobody) and
// chips (three assignees as chips, the middle one under the pointer); each with the suffix
// "_angosto" in a narrow window.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb
// (scripts/screens).

#include "core/net/api_config.h"
#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/responsables/chip_de_responsable.h"
#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <map>

using namespace tolvan;

namespace {

// Portraits drawn in code, served at once.
class FuenteDeMuestra : public FuenteDeImagenes {
public:
    QImage enMemoria(const QString&, int) const override { return {}; }
    // The url is taken by value because a coroutine outlives a caller's temporary. Nothing is
    // awaited, so the portrait is drawn in a single run; the url only picks the colours: one
    // holding "diego" is brown, the rest start blue.
    QCoro::Task<QImage> imagen(QString url, int lado) override {
        const bool otra = url.contains(QLatin1String("diego"));
        QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        QLinearGradient g(0, 0, lado, lado);
        g.setColorAt(0, otra ? QColor(0x8E, 0x5B, 0x3A) : QColor(0x2E, 0x7D, 0x9A));
        g.setColorAt(1, otra ? QColor(0xD9, 0xA4, 0x6B) : QColor(0xE8, 0xC1, 0x7A));
        // A QImage made from a size starts with undefined pixels, so this fill has to cover the
        // whole square before anything is drawn on it.
        p.fillRect(img.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF3, 0xD9, 0xC4));
        // The head, in fractions of the side so that it scales: with lado 100 it spans y 20 to 64.
        p.drawEllipse(QPointF(lado / 2.0, lado * 0.42), lado * 0.2, lado * 0.22);
        p.setBrush(QColor(0x30, 0x3A, 0x52));
        // The shoulders are an ellipse centred below the image's lower edge. With lado 100 the
        // centre is at y 105 and the top at 65, just under the head; the image cuts off the rest.
        p.drawEllipse(QPointF(lado / 2.0, lado * 1.05), lado * 0.38, lado * 0.4);
        co_return img;
    }
    QCoro::Task<QByteArray> bytes(QString) override { co_return QByteArray(); }
};

const QStringList kMiembros = {QStringLiteral("Ana Paz"),      QStringLiteral("Beto Vera"),
                               QStringLiteral("Carla Ruiz"),   QStringLiteral("Diego Sosa"),
                               QStringLiteral("Mariana Díaz"), QStringLiteral("Julián Ríos")};

// Matches the whole name exactly. The paths are relative to the server: the chips pass them
// through ApiConfig::mediaUrl in main, while the picker is handed this function as it is.
std::optional<QString> fotoDe(const QString& nombre) {
    if (nombre == QLatin1String("Ana Paz")) return QStringLiteral("/uploads/ana.png");
    if (nombre == QLatin1String("Diego Sosa")) return QStringLiteral("/uploads/diego.png");
    return std::nullopt;
}

// What lies under the sheet: a page with a title and a few lines.
QWidget* pagina(QWidget* parent) {
    // The layout ends up as title, text and stretch, at indices 0, 1 and 2. The chips state in
    // main inserts by index, so a widget added here shifts its rows.
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    auto* titulo = new QLabel(QStringLiteral("Nueva tarea"), page);
    titulo->setFont(AppTheme::fuente(EstiloDeTexto::titleLarge, titulo->font()));
    v->addWidget(titulo);
    auto* texto = new QLabel(QStringLiteral("Revisar el presupuesto del trimestre antes del viernes"), page);
    texto->setProperty("estilo", QStringLiteral("secundario"));
    texto->setWordWrap(true);
    v->addWidget(texto);
    v->addStretch(1);
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("selector");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    // Declared before the window so that it is destroyed after it: the global source is a plain
    // pointer to this local, and must be set before any avatar is made.
    FuenteDeMuestra fuente;
    FuenteDeImagenes::setGlobal(&fuente);
    const bool angosto = estado.endsWith(QLatin1String("_angosto"));
    // sizeof counts the closing null, hence the minus one: eight characters go, and
    // "busqueda_angosto" becomes "busqueda" for the comparisons below.
    if (angosto) estado.chop(int(sizeof("_angosto") - 1));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    const bool chips = estado == QLatin1String("chips");
    window.resize(angosto ? 420 : 1000, chips ? 220 : 720);
    auto* columna = new QVBoxLayout(&window);
    columna->setContentsMargins(0, 0, 0, 0);
    QWidget* fondo = pagina(&window);
    columna->addWidget(fondo);
    HoverAssigneeChip* encima = nullptr;
    if (chips) {
        auto* rotulo = new QLabel(QStringLiteral("Responsables"), fondo);
        rotulo->setProperty("estilo", QStringLiteral("secundario"));
        auto* pila = static_cast<QVBoxLayout*>(fondo->layout());
        // Index 2 puts the label before the page's stretch, which moves to 3; the row of chips
        // then goes in at 3, and the stretch stays last and keeps everything at the top.
        pila->insertWidget(2, rotulo);
        auto* fila = new QHBoxLayout;
        fila->setSpacing(8);
        const std::pair<QString, std::optional<QString>> personas[] = {
            {QStringLiteral("Ana Paz"), ApiConfig::mediaUrl(fotoDe(QStringLiteral("Ana Paz")))},
            {QStringLiteral("Beto Vera"), std::nullopt},
            {QStringLiteral("Mariana Díaz"), std::nullopt},
        };
        for (const auto& [nombre, foto] : personas) {
            auto* chip = new HoverAssigneeChip(
                nombre, foto, [] {}, fondo);
            if (nombre == QLatin1String("Beto Vera")) encima = chip;
            fila->addWidget(chip);
        }
        fila->addStretch(1);
        pila->insertLayout(3, fila);
    }
    window.move(0, 0);
    window.show();
    // Runs once the event loop has had time to show the window. Capturing main's locals by
    // reference holds because app.exec() returns before they go.
    QTimer::singleShot(200, &window, [&] {
        if (chips) {
            if (!encima) return;
            // No real pointer is over the chip, so its hover look is brought about by an enter
            // event sent by hand.
            QEnterEvent entrar(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(encima, &entrar);
            return;
        }
        auto tarea = showAssigneePicker(&window, {QStringLiteral("Beto Vera"), QStringLiteral("Mariana Díaz")}, fotoDe,
                                        kMiembros, [](const QString&) {});
        auto* campo = window.findChild<QLineEdit*>(QStringLiteral("responsables-buscar"));
        if (!campo) return;
        // "AR" is found in "Carla Ruiz" and "Mariana Díaz" only. In the selector state, or with an
        // unknown state name, the field stays empty and the whole group is listed.
        if (estado == QLatin1String("busqueda")) campo->setText(QStringLiteral("AR"));
        if (estado == QLatin1String("sin_coincidencias")) campo->setText(QStringLiteral("Xime"));
    });
    // Comes 600 ms after the state is set up. The flush matters because the program keeps running,
    // and text written to a pipe would otherwise wait in the buffer.
    QTimer::singleShot(800, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
