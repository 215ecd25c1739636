// Shows one state of the shared controls in one theme, to look at it by eye:
//   controles_vistazo avatares|menu_ancho|menu_angosto|acciones|confirmacion|descartar|
//                     denunciar|calendario|hora light|dark|high_contrast
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and
// take a screenshot (scripts/screens does both).

#include "core/json.h"
#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/dialogos/bloqueo_y_denuncia.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/selectores/custom_calendar_dialog.h"
#include "core/ui/selectores/custom_time_picker_dialog.h"
#include "core/ui/theme/app_theme.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include <cstdio>

using namespace tolvan;

namespace {

// Pictures drawn in code, served at once.
class FuenteDeMuestra : public FuenteDeImagenes {
public:
    // Always a null image, so no picture can be had from memory and a caller has to ask imagen for
    // it.
    QImage enMemoria(const QString&, int) const override { return {}; }
    QCoro::Task<QImage> imagen(QString url, int lado) override {
        // A null image plays the failed download. The "Foto que falla" sample has this word in its
        // URL.
        if (url.contains(QLatin1String("rota"))) co_return QImage();
        // The pixels start out uninitialised. The gradient must cover the whole rectangle before
        // the shapes are drawn, or garbage would show around them.
        QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        QLinearGradient g(0, 0, lado, lado);
        g.setColorAt(0, QColor(0x2E, 0x7D, 0x9A));
        g.setColorAt(1, QColor(0xE8, 0xC1, 0x7A));
        p.fillRect(img.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF3, 0xD9, 0xC4));
        // All measures are fractions of the side, so the drawing scales: with a side of 100 the
        // head is centred at (50, 42) with radii 20 and 22.
        p.drawEllipse(QPointF(lado / 2.0, lado * 0.42), lado * 0.2, lado * 0.22);
        p.setBrush(QColor(0x30, 0x3A, 0x52));
        // The shoulders are centred below the image: with a side of 100, at y = 105 with a
        // vertical radius of 40, so only the part from y = 65 down to the border is visible.
        p.drawEllipse(QPointF(lado / 2.0, lado * 1.05), lado * 0.38, lado * 0.4);
        co_return img;
    }
    // The URL is ignored: every request gets the same small SVG.
    QCoro::Task<QByteArray> bytes(QString) override {
        co_return QByteArray(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 40'><rect width='40' height='40' fill='#5B4BDB'/>"
            "<circle cx='20' cy='16' r='7' fill='#FFD166'/><path d='M6 40 Q20 22 34 40 Z' fill='#06D6A0'/></svg>");
    }
};

class BloqueosDeMuestra : public OperacionesDeBloqueo {
public:
    bool estaBloqueado(const std::optional<QString>&) const override { return false; }
    QCoro::Task<std::optional<QString>> bloquear(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> desbloquear(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> denunciarMensaje(QString, QString, QString) override { co_return std::nullopt; }
};

// Builds the page that menus and dialogs open over. The parent owns it. The button is handed back
// through ancla, which may be null when the caller has no use for it.
QWidget* paginaDeFondo(QWidget* parent, QPushButton** ancla) {
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(24, 24, 24, 24);
    auto* titulo = new QLabel(QStringLiteral("Equipo de diseño"), page);
    titulo->setFont(AppTheme::fuente(EstiloDeTexto::titleLarge, titulo->font()));
    v->addWidget(titulo);
    auto* texto = new QLabel(QStringLiteral("Tres tareas abiertas · última actividad hoy"), page);
    texto->setProperty("estilo", QStringLiteral("secundario"));
    v->addWidget(texto);
    // The stretch takes the spare height and pushes the button to the bottom; with the right
    // alignment below, the menu's anchor ends up in the bottom right corner.
    v->addStretch();
    auto* boton = new QPushButton(QStringLiteral("Más opciones"), page);
    boton->setObjectName(QStringLiteral("vistazo-ancla"));
    boton->setProperty("estilo", QStringLiteral("contorno"));
    v->addWidget(boton, 0, Qt::AlignRight);
    if (ancla) *ancla = boton;
    return page;
}

// Lays out one avatar per case with its caption underneath, covering names, photos, a failed
// photo, SVG, rings, own colours and an emoji. The picture source is passed on to each avatar and
// must outlive the page.
QWidget* paginaDeAvatares(QWidget* parent, FuenteDeImagenes* fuente) {
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(32, 32, 32, 32);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(12);
    const TolvanColors c = TolvanColorsX::colors(parent);
    // A null nombre selects the plain UserAvatar constructor instead of fromName. The caption is
    // separate, as it describes the case and not the person.
    struct Muestra {
        const char* rotulo;
        DatosDeAvatar datos;
        const char* nombre;
    };
    auto datos = [](double r) {
        DatosDeAvatar d;
        d.radius = r;
        return d;
    };
    std::vector<Muestra> muestras;
    // Seven names fill the first row exactly, since the grid has seven columns. They use radius
    // 24, the cases after them 32.
    for (const char* n : {"Ana", "Bruno", "Carla", "Diego", "Elena", "Fabián", "Gina"})
        muestras.push_back({n, datos(24), n});
    DatosDeAvatar foto = datos(32);
    foto.imageUrl = QStringLiteral("https://medios/caras/ana.png");
    DatosDeAvatar rota = datos(32);
    rota.imageUrl = QStringLiteral("https://medios/caras/rota.png");
    DatosDeAvatar svg = datos(32);
    // The upper-case extension and the query string are deliberate: a plain check for a URL ending
    // in ".svg" would miss this one.
    svg.imageUrl = QStringLiteral("https://medios/caras/robot.SVG?v=2");
    DatosDeAvatar anillo = datos(32);
    anillo.statusColor = c.exito;
    // Copied from foto after its URL was set, so this sample differs from it only in the ring.
    DatosDeAvatar anilloFoto = foto;
    anilloFoto.statusColor = c.advertencia;
    // Left with neither picture nor name, to show what an avatar draws when it has nothing to go
    // on.
    DatosDeAvatar grupo = datos(32);
    DatosDeAvatar propio = datos(32);
    propio.backgroundColor = c.acento;
    propio.foregroundColor = c.sobreAcento;
    muestras.push_back({"Foto", foto, "Ana"});
    muestras.push_back({"Foto que falla", rota, "Rodrigo"});
    muestras.push_back({"SVG", svg, "Robot"});
    muestras.push_back({"Anillo", anillo, "Marta"});
    muestras.push_back({"Foto y anillo", anilloFoto, "Ana"});
    muestras.push_back({"Sin texto", grupo, nullptr});
    muestras.push_back({"Color propio", propio, "Nico"});
    // The fox lies outside the basic Unicode plane and takes two QChars, so an initial taken as
    // the first QChar alone would be half a character.
    muestras.push_back({"Emoji", datos(32), "🦊 Zorro"});
    int i = 0;
    for (const Muestra& m : muestras) {
        // Each line of avatars takes two grid rows, one for the avatars and one for the captions.
        // Sample 7 goes to row 2, column 0, and its caption to row 3.
        const int fila = (i / 7) * 2;
        const int col = i % 7;
        UserAvatar* avatar = m.nombre ? UserAvatar::fromName(QString::fromUtf8(m.nombre), m.datos, page, fuente)
                                      : new UserAvatar(m.datos, page, fuente);
        grid->addWidget(avatar, fila, col, Qt::AlignHCenter | Qt::AlignBottom);
        auto* rotulo = new QLabel(QString::fromUtf8(m.rotulo), page);
        rotulo->setProperty("estilo", QStringLiteral("secundario"));
        rotulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        grid->addWidget(rotulo, fila + 1, col);
        ++i;
    }
    // rowCount() is the index just past the last used row. Stretching that empty row sends the
    // spare height below the samples instead of between them.
    grid->setRowStretch(grid->rowCount(), 1);
    return page;
}

// Builds the menu's content inside the card it is given. It is passed as a function to
// mostrarMenuAdaptativo, which supplies the card.
QWidget* opcionesDeMenu(QWidget* tarjeta) {
    auto* cuerpo = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(0, 8, 0, 8);
    v->setSpacing(0);
    const TolvanColors c = TolvanColorsX::colors(tarjeta);
    for (const char* texto : {"Silenciar chat", "Fijar arriba", "Marcar como no leído", "Vaciar chat"}) {
        auto* b = new QPushButton(QString::fromUtf8(texto), cuerpo);
        b->setMinimumHeight(44);
        // The colours are written into the style sheet as text when the menu is built, so a later
        // change of theme would not reach these buttons. %1 is the text colour and %2 the fill
        // under the pointer.
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 16px; border: none;"
                                        " background: transparent; color: %1; font-size: 14px; }"
                                        "QPushButton:hover { background: %2; }")
                             .arg(c.texto.name(), c.superficieAlta.name()));
        v->addWidget(b);
    }
    return cuerpo;
}

}  // namespace

// Sets up the theme and the sample services, shows the page, then opens the requested state from a
// timer once the event loop runs. An unknown state leaves just the background page, and an unknown
// theme falls back to light.
int main(int argc, char** argv) {
    // Has to come first: Qt allows no widget before the QApplication exists, and the theme is
    // applied to it.
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("avatares");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    // Declared before the window so that it is destroyed after it: the global pointer and the
    // avatars refer to this object.
    FuenteDeMuestra fuente;
    FuenteDeImagenes::setGlobal(&fuente);
    BloqueosDeMuestra bloqueos;

    // These two states get a 480 px wide window, the rest 1000 px.
    const bool angosto = estado == QLatin1String("menu_angosto") || estado == QLatin1String("acciones");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(angosto ? 480 : 1000, estado == QLatin1String("avatares") ? 360 : 760);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stays null for the avatars page. Only the two menu states read it, and both of them use
    // paginaDeFondo, which fills it in.
    QPushButton* ancla = nullptr;
    layout->addWidget(estado == QLatin1String("avatares") ? paginaDeAvatares(&window, &fuente)
                                                          : paginaDeFondo(&window, &ancla));
    window.move(0, 0);
    window.show();

    // Holds the tasks of whatever is open while the event loop runs. It lives in main and not in
    // the timer's lambda, which returns right after starting them.
    std::vector<QCoro::Task<void>> abiertas;
    // The delay lets the window appear and be laid out before anything opens over it. Capturing by
    // reference works because main's locals outlast app.exec().
    QTimer::singleShot(200, &window, [&] {
        if (estado == QLatin1String("menu_ancho") || estado == QLatin1String("menu_angosto")) {
            OpcionesDeMenuAdaptativo o;
            o.ancla = ancla;
            o.showDragHandle = true;
            // A coroutine's parameters are copied into its frame, but a lambda's captures stay in
            // the lambda object, which here dies at the end of this block while the menu is still
            // open. So everything goes in as an argument and nothing is captured. The other
            // wrappers below do the same.
            auto menu = [](QWidget* w, QPushButton* a, OpcionesDeMenuAdaptativo op) -> QCoro::Task<void> {
                auto t = mostrarMenuAdaptativo(w, opcionesDeMenu, 260, op);
                co_await t;
                (void)a;
            };
            abiertas.push_back(menu(&window, ancla, o));
        } else if (estado == QLatin1String("acciones")) {
            auto t = [](QWidget* w) -> QCoro::Task<void> {
                // Only the last action sets the final flag, so the sheet shows both kinds of entry
                // side by side.
                std::vector<AccionAdaptativa> acciones = {{1, QStringLiteral("Responder"), {}, false},
                                                          {2, QStringLiteral("Copiar texto"), {}, false},
                                                          {3, QStringLiteral("Reenviar"), {}, false},
                                                          {4, QStringLiteral("Borrar para todos"), {}, true}};
                auto e = elegirAccionAdaptativa(w, acciones, QStringLiteral("Mensaje"));
                co_await e;
            };
            abiertas.push_back(t(&window));
        } else if (estado == QLatin1String("confirmacion")) {
            // The wrapper awaits the question and drops any answer, which gives a Task<void> that
            // the vector can hold.
            auto t = [](QWidget* w) -> QCoro::Task<void> {
                auto e = confirmarAccion(w, QStringLiteral("Bloquear"),
                                         QStringLiteral("No va a poder escribirte por chat directo, y en los grupos "
                                                        "dejás de ver sus mensajes. No le avisamos. Podés desbloquear "
                                                        "cuando quieras."),
                                         QStringLiteral("¿Bloquear a Marta?"));
                co_await e;
            };
            abiertas.push_back(t(&window));
        } else if (estado == QLatin1String("descartar")) {
            auto t = [](QWidget* w) -> QCoro::Task<void> {
                auto e = preguntarSiDescartar(w, true, true);
                co_await e;
            };
            abiertas.push_back(t(&window));
        } else if (estado == QLatin1String("denunciar")) {
            // Goes into the vector without a wrapper, as it already returns a fitting task. The
            // message carries the id, the sender's id and the sender's name.
            abiertas.push_back(mostrarDenunciarMensaje(&window, bloqueos,
                                                       Json{{"id", "m1"}, {"senderId", "u2"}, {"sender", "Marta"}}));
        } else if (estado == QLatin1String("calendario")) {
            auto t = [](QWidget* w) -> QCoro::Task<void> {
                // Fixed dates, so the arguments don't depend on the day the program is run.
                auto e = mostrarCalendario(w, QDateTime(QDate(2025, 3, 12), QTime(9, 30)), QDate(2025, 3, 20));
                co_await e;
            };
            abiertas.push_back(t(&window));
        } else if (estado == QLatin1String("hora")) {
            auto t = [](QWidget* w) -> QCoro::Task<void> {
                // Both numbers have a single digit, so any zero padding is there to be seen.
                auto e = mostrarSelectorDeHora(w, 9, 5);
                co_await e;
            };
            abiertas.push_back(t(&window));
        }
    });
    // Runs 400 ms after the state was asked to open. The flush matters when a script reads the
    // output: stdout to a pipe is block-buffered, and the line would otherwise stay in the buffer
    // while the program keeps running.
    QTimer::singleShot(600, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
