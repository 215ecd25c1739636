// Shows one state of the composer in one theme, to look at it by eye:
//   compositor_vistazo vacio|texto|emojis|respondiendo|grabando|grabando_angosto|menciones|bloqueado|largo|angosto|
//                      deslizando|bloqueada|vista_previa light|dark|high_contrast
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and
// take a screenshot (scripts/screens does both).

#include "core/ui/animaciones.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include <cstdio>

using namespace tolvan;

namespace {

// The chat's page behind the composer, with one bubble so that the composer is seen in
// place.
class FondoDeChat : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colours are read from the theme on every paint, so the page and its bubble match the
    // theme chosen on the command line.
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), c.fondo);
        const QRectF burbuja(24, 24, 320, 56);
        p.setPen(Qt::NoPen);
        p.setBrush(c.burbuja);
        p.drawRoundedRect(burbuja, 14, 14);
        p.setPen(c.texto);
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        // The text keeps 14 pixels from each side of the bubble, so 292 of its 320 pixels are left
        // for one line.
        p.drawText(burbuja.adjusted(14, 0, -14, 0), Qt::AlignVCenter, QStringLiteral("¿Revisamos el deploy a las 18?"));
    }
};

// A group is needed because direct chats offer no mentions; its four members fill the list in the
// "menciones" state.
JsonList chatsDeMuestra() {
    Json grupo = {{"id", "g1"},
                  {"name", "Producto"},
                  {"isGroup", true},
                  {"members",
                   {{{"id", "u-ana"}, {"name", "Ana Ruiz"}},
                    {{"id", "u-mar"}, {"name", "Mariana López"}},
                    {{"id", "u-tom"}, {"name", "Tomás Benítez"}},
                    {{"id", "u-jos"}, {"name", "José Pereyra"}}}},
                  {"messages", Json::array()}};
    return {grupo};
}

}  // namespace

// Sets up each state in turn; one look at the whole program beats a function per state.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without arguments the program shows the empty composer in the light theme. An unknown theme
    // also falls back to light, and an unknown state shows the empty composer.
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("vacio");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);

    WorkspaceController::Opciones opciones;
    opciones.chatsDeMuestra = chatsDeMuestra();
    // Declared before the window, so it is destroyed after the window and the composer inside it,
    // which uses it.
    WorkspaceController controller(std::move(opciones));
    controller.openChat(QStringLiteral("g1"));

    const bool angosto = estado == QLatin1String("angosto") || estado == QLatin1String("grabando_angosto");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    // The "largo" state gets 100 pixels more height, as it shows the length prompt over the chat.
    window.resize(angosto ? 480 : 1000, estado == QLatin1String("largo") ? 520 : 420);
    auto* columna = new QVBoxLayout(&window);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* fondo = new FondoDeChat(&window);
    auto* dentro = new QVBoxLayout(fondo);
    dentro->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes whatever is added next to the bottom of the page, where the composer
    // belongs.
    dentro->addStretch(1);
    columna->addWidget(fondo);

    // The recording states and the blocked notice are drawn from their inputs; the others
    // run on the real composer area over a demo workspace.
    const bool soloVista = estado == QLatin1String("grabando") || estado == QLatin1String("grabando_angosto") ||
                           estado == QLatin1String("deslizando") || estado == QLatin1String("bloqueada") ||
                           estado == QLatin1String("vista_previa");
    // Stays null in the states drawn from their inputs; the timer below relies on that to leave
    // them alone.
    CompositorDelChat* zona = nullptr;
    if (estado == QLatin1String("bloqueado")) {
        auto* aviso = new AvisoDeBloqueo(fondo);
        aviso->setNombre(QStringLiteral("Marta Giménez"));
        aviso->show();
        dentro->addWidget(aviso);
    } else if (soloVista) {
        // The red dot blinks; without animations it shows at full opacity.
        setAnimacionesActivas(false);
        auto* area = new ChatInputArea(fondo);
        EstadoDeGrabacionMostrado g;
        g.isRecording = true;
        g.recordingSeconds = 14;
        // Makes 48 bars that look like speech. Each lies between 0.15 and 0.95, and every third is
        // damped: bar 0 is 0.15, and bar 3, whose sine is almost 1, gets about 0.55 instead of
        // 0.95. The values are the same on every run, so screenshots can be compared.
        for (int i = 0; i < 48; ++i)
            g.liveAmplitudes.push_back(0.15 + 0.8 * std::abs(std::sin(i * 0.55)) * (i % 3 ? 1 : 0.5));
        if (estado == QLatin1String("deslizando")) {
            area->setDesktopMode(false);
            // Negative values mean a finger moved 40 pixels to the left and 70 up from where it
            // started.
            g.dragX = -40;
            g.dragY = -70;
        } else if (estado == QLatin1String("bloqueada")) {
            area->setDesktopMode(false);
            g.isRecordingLocked = true;
        } else if (estado == QLatin1String("vista_previa")) {
            area->setDesktopMode(false);
            // The struct was filled as a running recording above, so that flag is turned off
            // before the preview is turned on.
            g.isRecording = false;
            g.isRecordingPreview = true;
            g.previewSeconds = 23;
        }
        area->setGrabacion(g);
        dentro->addWidget(area);
    } else {
        zona = new CompositorDelChat(controller, fondo);
        zona->setAdjuntarDisponible(true);
        dentro->addWidget(zona);
    }
    window.move(0, 0);
    window.show();

    // The delay lets the event loop show the window first, so that the focus and the caret take
    // effect. The captured locals stay alive because exec() runs inside main.
    QTimer::singleShot(150, &window, [&] {
        if (!zona) return;
        zona->enfocar();
        if (estado == QLatin1String("texto") || estado == QLatin1String("angosto")) {
            const QString t = QStringLiteral("Hola equipo,\nya subí los cambios del flujo de alta.\n¿Lo revisan hoy?");
            // The caret goes to the end, as if the text had just been typed.
            zona->setTextoYCaret(t, static_cast<int>(t.size()));
        } else if (estado == QLatin1String("emojis")) {
            // Emoji typed and quoted: in colour; digits, © and the spaces stay text.
            controller.startReply(
                Json{{"id", "m1"}, {"sender", "Mariana López 😀"}, {"text", "¿Festejamos el viernes? 😍"}});
            const QString t = QStringLiteral("¡Dale! 😀😂 ❤️ ☺️ 👍🏽 somos 12 © 2024");
            zona->setTextoYCaret(t, static_cast<int>(t.size()));
        } else if (estado == QLatin1String("respondiendo")) {
            controller.startReply(
                Json{{"id", "m1"}, {"sender", "Mariana López"}, {"text", "¿Revisamos el deploy a las 18?"}});
        } else if (estado == QLatin1String("menciones")) {
            zona->setTextoYCaret(QStringLiteral("Le aviso a @"), 12);
        } else if (estado == QLatin1String("largo")) {
            // The sentence with its final blank is 68 units long, so 120 copies make 8160, just
            // over the limit of 8000.
            const QString largo =
                QStringLiteral("Repaso del sprint: cerramos el flujo de alta y el deploy a staging. ").repeated(120);
            zona->setTextoYCaret(largo, static_cast<int>(largo.size()));
            // Sending a text over the limit opens the length prompt, which stays up to be looked
            // at.
            zona->_sendMessage();
        }
    });
    // Runs after the state was set up at 150 ms, so whoever reads the size, such as "1000x420",
    // can take the screenshot then. The flush is needed because output to a pipe is buffered and
    // the program keeps running.
    QTimer::singleShot(600, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
