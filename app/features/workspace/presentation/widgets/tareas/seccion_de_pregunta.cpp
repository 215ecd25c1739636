/*
 * Shows the question side of a ticket: a link back to the question it came from, or a box with the
 * answer, a note that there is none, or a field to give one. construir throws the content away and
 * builds it again from the data, so what must outlive a rebuild (the draft, the error, the sending
 * flag) is kept in members. Typing updates the draft and the buttons; pressing a button runs
 * _responder, which locks the field, awaits the send and schedules a rebuild with the result. The
 * field and its two buttons exist together or not at all.
 */
#include "features/workspace/presentation/widgets/tareas/seccion_de_pregunta.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace tolvan {

namespace {

// The tinted box of a question ticket.
class CajaDePregunta : public QWidget {
public:
    explicit CajaDePregunta(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("seccion-pregunta")); }

protected:
    // Fill and outline are the same blue at 8 % and 35 % opacity, so the background shows through
    // the box. The colour is read at each paint and follows the theme without a rebuild.
    void paintEvent(QPaintEvent*) override {
        const QColor color = TolvanColorsX::colors(this).azul;
        QColor fondo = color;
        fondo.setAlphaF(0.08);
        QColor borde = color;
        borde.setAlphaF(0.35);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(borde, 1));
        p.setBrush(fondo);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// A link's row: tapping it opens the ticket when the section opens tickets.
class FilaDeEnlace : public QWidget {
public:
    // Left empty when the section doesn't open tickets; a tap then does nothing.
    std::function<void()> alTocar;
    using QWidget::QWidget;

protected:
    void mouseReleaseEvent(QMouseEvent*) override {
        if (alTocar) alTocar();
    }
};

}  // namespace

// `respondedor` may be null, which makes an unanswered question read-only. It is held as a plain
// pointer and has to stay valid while it is set, as _responder calls through it.
SeccionDePregunta::SeccionDePregunta(PreguntaDeTicket datos, RespondedorDePregunta* respondedor, bool conAbrir,
                                     QWidget* parent)
    : QWidget(parent), datos_(std::move(datos)), respondedor_(respondedor), conAbrir_(conAbrir) {
    col_ = new QVBoxLayout(this);
    col_->setContentsMargins(0, 0, 0, 0);
    construir();
}

void SeccionDePregunta::ponerDatos(PreguntaDeTicket datos, RespondedorDePregunta* respondedor) {
    // Equal data leaves the widgets alone, so an update that changes nothing doesn't take the
    // focus or the cursor from someone typing an answer.
    if (datos == datos_ && respondedor == respondedor_) return;
    datos_ = std::move(datos);
    respondedor_ = respondedor;
    construir();
}

// Builds a link row that belongs to the section; the caller places it. The arrow, the hand cursor
// and the tap handler come only with `conAbrir_`.
QWidget* SeccionDePregunta::enlace(NombreDeIcono i, const QString& texto, const EnlaceDeTicket& ticket,
                                   const char* clave) {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* fila = new FilaDeEnlace(this);
    fila->setObjectName(QString::fromLatin1(clave));
    fila->setAccessibleName(texto + QStringLiteral(": ") + ticket.title);
    auto* r = new QHBoxLayout(fila);
    r->setContentsMargins(0, 8, 0, 8);
    r->setSpacing(8);
    r->addWidget(iconoDeTicket(i, 18, c.acento, fila), 0, Qt::AlignTop);
    auto* l = new QLabel(fila);
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    // Both texts are escaped because the label reads HTML. The three values go into one arg call,
    // so a title that contains "%1" is shown as it is and not filled in.
    l->setText(QStringLiteral("<span style=\"color:%1\">%2: </span><span style=\"font-weight:600\">%3</span>")
                   .arg(c.textoSecundario.name(), texto.toHtmlEscaped(), ticket.title.toHtmlEscaped()));
    r->addWidget(l, 1);
    if (conAbrir_) {
        fila->setMinimumHeight(44);
        fila->setCursor(Qt::PointingHandCursor);
        r->addWidget(iconoDeTicket("chevron_right", 18, c.textoSecundario, fila));
        QPointer<SeccionDePregunta> yo(this);
        // A copy, as `ticket` refers into `datos_`, which ponerDatos can replace while the row
        // still exists.
        const QString id = ticket.id;
        fila->alTocar = [yo, id] {
            if (yo) Q_EMIT yo->alAbrirTicket(id);
        };
    }
    return fila;
}

// Long: one straight build of the question box: its header, the answer or the field to give it, and
// its buttons, top to bottom in the order it shows.
void SeccionDePregunta::construir() {
    // The draft is saved before the field goes, so a rebuild in the middle of typing loses no
    // text.
    if (campo_) borrador_ = campo_->toPlainText();
    piezas::vaciar(col_);
    // The old widgets are gone from here on; refrescarBotones relies on a null `campo_` to know
    // there is nothing to update.
    campo_ = nullptr;
    responder_ = responderYCrear_ = nullptr;
    // A ticket that isn't a question shows at most the link to the one it came from; without that
    // link the section is empty.
    if (!datos_.esPregunta) {
        if (datos_.deLaPregunta)
            col_->addWidget(enlace("help_outline", QStringLiteral("Nació de la pregunta"), *datos_.deLaPregunta,
                                   "pregunta-de-origen"));
        return;
    }
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* caja = new CajaDePregunta(this);
    auto* col = new QVBoxLayout(caja);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(8);
    auto* cabeza = new QHBoxLayout();
    cabeza->setSpacing(8);
    cabeza->addWidget(iconoDeTicket("help_outline", 18, c.azul, caja));
    auto* estado = piezas::etiqueta(
        datos_.respuesta ? QStringLiteral("Pregunta respondida") : QStringLiteral("Pregunta sin responder"), 14, caja,
        600);
    estado->setObjectName(QStringLiteral("pregunta-estado"));
    cabeza->addWidget(estado, 1);
    col->addLayout(cabeza);
    if (datos_.respuesta) {
        auto* respuesta = piezas::etiqueta(*datos_.respuesta, 14, caja);
        respuesta->setObjectName(QStringLiteral("pregunta-respuesta"));
        respuesta->setWordWrap(true);
        respuesta->setTextInteractionFlags(Qt::TextSelectableByMouse);
        col->addWidget(respuesta);
        if (!datos_.respondio.isEmpty()) {
            auto* autor = piezas::etiqueta(QStringLiteral("Respondió ") + datos_.respondio, 12, caja, 400, true);
            autor->setObjectName(QStringLiteral("pregunta-autor"));
            col->addWidget(autor);
        }
        if (datos_.tareaCreada) {
            QWidget* e = enlace("add_task", QStringLiteral("Tarea creada con la respuesta"), *datos_.tareaCreada,
                                "pregunta-tarea-creada");
            // enlace makes the row a child of the section; here it moves into the box. Its tap
            // still reaches the section, whose pointer the handler holds.
            e->setParent(caja);
            col->addWidget(e);
        }
    } else if (!respondedor_) {
        auto* nadie = piezas::etiqueta(QStringLiteral("Todavía nadie la respondió."), 13, caja, 400, true);
        nadie->setObjectName(QStringLiteral("pregunta-sin-respuesta"));
        col->addWidget(nadie);
    } else {
        campo_ = new QPlainTextEdit(caja);
        campo_->setObjectName(QStringLiteral("pregunta-campo-respuesta"));
        campo_->setPlaceholderText(QStringLiteral("Escribí la respuesta"));
        campo_->setAccessibleName(QStringLiteral("Escribí la respuesta"));
        campo_->setTabChangesFocus(true);
        const QFontMetrics fm(campo_->font());
        // Between two and six lines of text plus 16 px: with a line spacing of 18 the field goes
        // from 52 to 124 px.
        campo_->setMinimumHeight(fm.lineSpacing() * 2 + 16);
        campo_->setMaximumHeight(fm.lineSpacing() * 6 + 16);
        // Set before the signal is connected, so restoring the draft doesn't run the handler
        // below.
        campo_->setPlainText(borrador_);
        connect(campo_, &QPlainTextEdit::textChanged, this, [this] {
            // At most 4000 characters.
            if (campo_->toPlainText().size() > kMaximoDeRespuesta) {
                // Without the blocker setPlainText would call this handler again from inside
                // itself. It also puts the cursor at the start, hence the move to the end: after a
                // paste that makes 4200 characters, the first 4000 stay and typing goes on behind
                // them.
                QSignalBlocker b(campo_);
                campo_->setPlainText(campo_->toPlainText().left(kMaximoDeRespuesta));
                campo_->moveCursor(QTextCursor::End);
            }
            borrador_ = campo_->toPlainText();
            refrescarBotones();
        });
        col->addWidget(campo_);
        auto* botones = new QWidget(caja);
        auto* flujo = new DisposicionQueSeParte(8, 8, botones);
        responder_ = new QPushButton(QStringLiteral("Responder"), botones);
        responder_->setObjectName(QStringLiteral("pregunta-responder"));
        responder_->setProperty("estilo", QStringLiteral("relleno"));
        responder_->setMinimumHeight(44);
        responderYCrear_ = new QPushButton(icono("add_task", RanuraDeColor::acento, botones),
                                           QStringLiteral("Responder y crear tarea"), botones);
        responderYCrear_->setObjectName(QStringLiteral("pregunta-responder-y-crear"));
        responderYCrear_->setProperty("estilo", QStringLiteral("contorno"));
        responderYCrear_->setMinimumHeight(44);
        connect(responder_, &QPushButton::clicked, this, [this] { _responder(false); });
        connect(responderYCrear_, &QPushButton::clicked, this, [this] { _responder(true); });
        flujo->addWidget(responder_);
        flujo->addWidget(responderYCrear_);
        col->addWidget(botones);
        // The failure of the last send stays through rebuilds until the next send clears it.
        if (error_) {
            auto* error = piezas::etiqueta(*error_, 12, caja);
            error->setObjectName(QStringLiteral("pregunta-error"));
            piezas::colorearTexto(error, c.peligro);
            col->addWidget(error);
        }
        // Sets the starting state too: a rebuild during a send gives a new field that must be
        // locked like the old one.
        refrescarBotones();
    }
    col_->addWidget(caja);
}

// Sending needs a draft that isn't blank and no send under way; the field is locked while one
// runs, so the text can't change under it.
void SeccionDePregunta::refrescarBotones() {
    if (!campo_) return;
    const bool puede = !borrador_.trimmed().isEmpty() && !enviando_;
    campo_->setEnabled(!enviando_);
    responder_->setEnabled(puede);
    responderYCrear_->setEnabled(puede);
}

// Sends the trimmed draft, and with `crearTarea` asks for a task as well. It returns without a
// word when there is nobody to send it, the draft is blank or a send is already running.
QCoro::Task<void> SeccionDePregunta::_responder(bool crearTarea) {
    const QString texto = borrador_.trimmed();
    if (!respondedor_ || texto.isEmpty() || enviando_) co_return;
    // The section can be destroyed while the answer is awaited, so no member may be touched after
    // the co_await until this pointer has been checked.
    QPointer<SeccionDePregunta> yo(this);
    enviando_ = true;
    error_.reset();
    // The buttons pressed stay: only their state changes until the answer comes.
    if (auto* error = findChild<QLabel*>(QStringLiteral("pregunta-error"))) error->hide();
    refrescarBotones();
    auto envio = respondedor_->responder(texto, crearTarea);
    const bool ok = co_await envio;
    if (!yo) co_return;
    enviando_ = false;
    if (ok)
        borrador_.clear();
    else
        error_ = QStringLiteral("No se pudo enviar la respuesta. Probá de nuevo.");
    // The field is emptied as well, because construir reads the draft back from it and would bring
    // the sent text up again.
    if (campo_ && ok) {
        QSignalBlocker b(campo_);
        campo_->clear();
    }
    // Put off to the next turn of the loop: if the send finishes without suspending, this still
    // runs inside the click of a button that construir removes.
    QTimer::singleShot(0, this, [this] { construir(); });
}

}  // namespace tolvan
