// Shows a page dressed in one of the themes with a toast on it, to look at the theme and
// the toast by eye: ui_vistazo light|dark|high_contrast
// Not a test; run it under Xvfb and take a screenshot.

#include "core/clock.h"
#include "core/ui/deferred/biblioteca_diferida.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/toast/toaster.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

using namespace tolvan;

namespace {

// Builds the sample page inside a scroll area and returns that area, owned by `parent`. `rota` is
// passed on by reference to the deferred block, so the caller has to keep it alive as long as the
// page.
QWidget* pagina(QWidget* parent, BibliotecaDiferida& rota) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    auto* outer = new QHBoxLayout(page);
    // The column takes all the width up to 420 px, and the stretches on both sides share the rest,
    // which keeps it centred. In a 900 px window about 240 px are left on each side.
    auto* column = new QWidget(page);
    column->setMaximumWidth(420);
    outer->addStretch();
    outer->addWidget(column, 1);
    outer->addStretch();
    auto* v = new QVBoxLayout(column);
    v->setSpacing(14);
    v->addSpacing(40);

    auto* title = new QLabel(QStringLiteral("Tolvan"), column);
    title->setFont(AppTheme::fuente(EstiloDeTexto::headlineMedium, title->font()));
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    auto* body = new QLabel(
        QStringLiteral("Tolvan es una red por invitación. Para entrar, pegá el link o el código que te mandaron."),
        column);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    // A dynamic property that names the variant of the widget. It is set before the widget is
    // first shown, so style rules that select on it would match without a repolish.
    body->setProperty("estilo", QStringLiteral("secundario"));
    v->addWidget(body);
    auto* field = new QLineEdit(column);
    field->setObjectName(QStringLiteral("vistazo.campo"));
    field->setAccessibleName(QStringLiteral("Código de invitación"));
    field->setPlaceholderText(QStringLiteral("Pegá acá tu link o código de invitación"));
    field->setMinimumHeight(44);
    v->addWidget(field);
    auto* filled = new QPushButton(QStringLiteral("Continuar"), column);
    filled->setProperty("estilo", QStringLiteral("relleno"));
    filled->setMinimumHeight(44);
    v->addWidget(filled);
    auto* text = new QPushButton(QStringLiteral("Ya uso Tolvan en mi teléfono: entrar con QR"), column);
    text->setProperty("estilo", QStringLiteral("texto"));
    v->addWidget(text);
    auto* outlined = new QPushButton(QStringLiteral("Probar con otro link"), column);
    outlined->setProperty("estilo", QStringLiteral("contorno"));
    v->addWidget(outlined);
    auto* error =
        new QLabel(QStringLiteral("El usuario debe tener 2-32 caracteres: letras, números o guion bajo."), column);
    error->setWordWrap(true);
    error->setAlignment(Qt::AlignCenter);
    error->setProperty("estilo", QStringLiteral("error"));
    v->addWidget(error);

    auto* row = new QHBoxLayout;
    auto* spinner = new IndicadorDeCarga(column);
    spinner->setFixedSize(44, 44);
    row->addWidget(spinner);
    auto* waiting = new QLabel(QStringLiteral("Validando invitación…"), column);
    waiting->setProperty("estilo", QStringLiteral("secundario"));
    row->addWidget(waiting, 1);
    // Its library is the one main() makes fail, so this block puts a failed load on the page next
    // to the spinner; the label is what a successful load would build.
    auto* deferred = new CargaDiferida(
        rota, [](QWidget* p) { return new QLabel(QStringLiteral("contenido"), p); }, {}, column);
    deferred->setFixedSize(60, 60);
    row->addWidget(deferred);
    v->addLayout(row);
    v->addStretch();
    // Done last, once the page has its layout. The page was created without a parent, and the
    // scroll area takes ownership of it here.
    scroll->setWidget(page);
    return scroll;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A missing or unknown argument falls back to the light theme.
    const QString which = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("light");
    const AppTheme theme = which == QStringLiteral("dark")            ? AppTheme::dark()
                           : which == QStringLiteral("high_contrast") ? AppTheme::altoContraste()
                                                                      : AppTheme::light();
    theme.aplicar(app);

    // The co_return is never reached, but it makes the lambda a coroutine. Without it the
    // exception would leave the call itself instead of being kept in the task and rethrown to
    // whoever awaits it. Declared before the window, so it outlives the page that refers to it.
    BibliotecaDiferida rota([]() -> QCoro::Task<void> {
        throw std::runtime_error("sin parte");
        co_return;
    });
    Navigator window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(900, 700);
    window.push(std::make_unique<RutaRaiz>([&rota](QWidget* parent) { return pagina(parent, rota); }));
    window.show();
    // Waits until the event loop has run for 300 ms, so the window is up before the toast enters.
    // With the window as context object, the callback cannot run after the window is destroyed.
    QTimer::singleShot(300, &window, [&window] {
        OpcionesDeToast op;
        op.descripcion = QStringLiteral(
            "Revisá la conexión y probá de nuevo. Si sigue fallando, avisanos así lo miramos con calma.");
        op.accion = QStringLiteral("Reintentar");
        op.error = true;
        // A whole minute, to leave time for looking at it or taking the screenshot.
        op.duracion = 60000;
        Toaster::of(&window).mostrar(QStringLiteral("No se pudo mandar ese sticker"), op);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
