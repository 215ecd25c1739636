/*
 * Shows a search field over a body that is thrown away and built again whenever the searcher
 * reports a change. Typed text goes to the searcher, its signal leads to `_body`, and `_body`
 * picks one view from the searcher's state: loading, help, error, no results or the list. A tap on
 * a person runs `_open`, which waits for the chat and then closes the page. The page keeps no copy
 * of the results; its own state is only the flag that lets a single opening through.
 */
#include "features/workspace/presentation/widgets/info/find_people_screen.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

// `fuente_` is declared before `buscador_` in the class, so it exists when the searcher receives
// it and is destroyed after it. Keep that order.
FindPeopleScreen::FindPeopleScreen(WorkspaceController& controller, Clock& clock, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      fuente_(controller),
      buscador_(std::make_unique<BuscadorConPausa>(fuente_, clock)) {
    setObjectName(QStringLiteral("buscar-personas"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* barra = new BarraDePagina(QStringLiteral("Buscar personas"), QStringLiteral("Atrás"), this);
    connect(barra, &BarraDePagina::alVolver, this, [this] { cerrarSiSigueAbierta(this); });
    columna->addWidget(barra);
    campo_ = new QLineEdit(this);
    campo_->setObjectName(QStringLiteral("buscar-personas-campo"));
    campo_->setPlaceholderText(QStringLiteral("Buscar por @usuario o nombre"));
    campo_->setAccessibleName(QStringLiteral("Buscar personas"));
    piezas::ponerLupa(campo_);
    auto* margen = new QVBoxLayout();
    margen->setContentsMargins(16, 16, 16, 16);
    margen->addWidget(campo_);
    columna->addLayout(margen);
    auto* scroll = piezas::desplazable(this);
    cuerpo_ = new QWidget(scroll);
    cuerpo_->setObjectName(QStringLiteral("buscar-personas-cuerpo"));
    filas_ = new QVBoxLayout(cuerpo_);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    scroll->setWidget(cuerpo_);
    // Has to come after `setWidget`, which turns the automatic fill on.
    cuerpo_->setAutoFillBackground(false);  // the panel paints its own background
    columna->addWidget(scroll, 1);

    // Each keystroke is passed on as it is; the pause before a search is the searcher's work.
    connect(campo_, &QLineEdit::textChanged, this, [this](const QString& t) { buscador_->ponerTexto(t); });
    connect(buscador_.get(), &BuscadorConPausa::cambiado, this, &FindPeopleScreen::_body);
    // The focus waits for the next turn of the event loop, when the page has had the chance to be
    // placed in its window. With the field as context, the call is dropped if the field is gone by
    // then.
    QTimer::singleShot(0, campo_, [c = campo_] { c->setFocus(); });
    // The searcher has not signalled yet, so the first view is built by hand.
    _body();
}

FindPeopleScreen::~FindPeopleScreen() = default;

void FindPeopleScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).fondo);
}

// Empties the body and builds the view for the present state. The order of the tests is the
// priority: a running search hides old results, and a text that is too short shows the help rather
// than "Sin resultados.".
void FindPeopleScreen::_body() {
    piezas::vaciar(filas_);
    const TolvanColors c = TolvanColorsX::colors(this);
    auto centrado = [this](QWidget* w) {
        // One part of stretch above and two below put the widget somewhat over the middle: of 300
        // spare pixels, 100 stay above and 200 below.
        filas_->addStretch(1);
        // A wrapped text takes the whole width (centred in itself); the ring only its own.
        filas_->addWidget(w, 0, qobject_cast<QLabel*>(w) ? Qt::Alignment() : Qt::AlignHCenter);
        filas_->addStretch(2);
    };
    if (buscador_->buscando()) {
        auto* ruedita = new IndicadorDeCarga(cuerpo_);
        ruedita->setObjectName(QStringLiteral("buscar-personas-cargando"));
        centrado(ruedita);
        return;
    }
    if (!buscador_->textoSuficiente()) {
        auto* ayuda = piezas::etiqueta(textoDeAyuda(), 14, cuerpo_, 400, true);
        ayuda->setObjectName(QStringLiteral("buscar-personas-ayuda"));
        ayuda->setAlignment(Qt::AlignCenter);
        ayuda->setWordWrap(true);
        ayuda->setContentsMargins(32, 32, 32, 32);
        centrado(ayuda);
        return;
    }
    if (const auto& error = buscador_->error()) {
        auto* linea = piezas::etiqueta(*error, 14, cuerpo_);
        linea->setObjectName(QStringLiteral("buscar-personas-error"));
        linea->setProperty("estilo", QStringLiteral("error"));
        linea->setAlignment(Qt::AlignCenter);
        linea->setWordWrap(true);
        linea->setContentsMargins(32, 32, 32, 32);
        centrado(linea);
        return;
    }
    // Reached only with enough text, no search running and no error, so an empty list really means
    // that nobody matched.
    if (buscador_->resultados().empty()) {
        auto* nada = piezas::etiqueta(QStringLiteral("Sin resultados."), 14, cuerpo_, 400, true);
        nada->setObjectName(QStringLiteral("buscar-personas-vacio"));
        centrado(nada);
        return;
    }
    // Lines go between rows, not around them: three people get two lines.
    bool primera = true;
    for (const auto& p : buscador_->resultados()) {
        if (!primera) {
            auto* divisor = new QFrame(cuerpo_);
            divisor->setFixedHeight(1);
            divisor->setStyleSheet(QStringLiteral("background: %1;").arg(c.divisor.name(QColor::HexArgb)));
            filas_->addWidget(divisor);
        }
        primera = false;
        FilaDePersona::Datos d;
        d.nombre = p.name;
        // Without a username the subtitle stays empty, instead of showing a lone "@".
        d.subtitulo = p.username.isEmpty() ? QString() : QStringLiteral("@") + p.username;
        d.foto = p.avatarUrl;
        d.iconoFinal = NombreDeIcono("chat_bubble_outline");
        auto* fila = new FilaDePersona(d, cuerpo_);
        fila->setObjectName(QStringLiteral("persona-") + p.id);
        // The person is copied into the handler, because a later search may replace the list that
        // `p` refers to.
        connect(fila, &FilaDePersona::clicked, this, [this, p] { _open(p); });
        filas_->addWidget(fila);
    }
    filas_->addStretch(1);
}

// Takes the person by value: the copy lives in the coroutine, while the row that was tapped may be
// rebuilt during the wait.
QCoro::Task<void> FindPeopleScreen::_open(PersonaEncontrada persona) {
    // One chat only: the page closes after the first.
    if (abriendo_) co_return;
    abriendo_ = true;
    // The user may leave the page before the chat opens; then there is nothing left to close.
    QPointer<FindPeopleScreen> vivo(this);
    auto apertura = controller_.openDirectChatWith(persona.nombreVisible(), persona.id);
    co_await apertura;
    if (vivo) cerrarSiSigueAbierta(vivo);
}

}  // namespace tolvan
