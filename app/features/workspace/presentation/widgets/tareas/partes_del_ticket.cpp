// The blocks of the task panel's body: the head (chips, title, creator, description), the
// compact data card, the side column, the main column with the subtasks and the attachments,
// and the complete button.

#include "core/net/api_config.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/tableros/chips_de_estado.h"
#include "features/workspace/presentation/widgets/seguimiento/texto_pintado.h"
#include "features/workspace/presentation/widgets/tareas/fila_de_audio.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_subtareas.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tolvan {

namespace {

// A framed text field that grows with its text between a least and a most number of lines.
class CampoCreciente : public QPlainTextEdit {
public:
    // Hooks the height to the text, so each edit measures the field again; the bounds are counted
    // in lines, not pixels. Callers set the font and the text afterwards and then call ajustarAlto
    // themselves.
    CampoCreciente(int minLineas, int maxLineas, bool unaSolaLinea, QWidget* parent)
        : QPlainTextEdit(parent), min_(minLineas), max_(maxLineas), unaSolaLinea_(unaSolaLinea) {
        // Tab moves to the next control instead of typing a tab character into the text.
        setTabChangesFocus(true);
        // The vertical policy is Fixed because ajustarAlto alone decides the height; a layout may
        // only change the width.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QPlainTextEdit::textChanged, this, &CampoCreciente::ajustarAlto);
    }
    // Run when Return or Enter is pressed in a single-line field; it may be left empty, and then
    // the key is simply swallowed.
    std::function<void()> alTerminar;
    // Adds up the lines as wrapped on screen, not the paragraphs, and holds the sum between min_
    // and max_. With bounds 3 and 12, an empty text gives 3 lines, one that wraps to 5 gives 5,
    // and one of 20 stays at 12 and scrolls.
    void ajustarAlto() {
        const QFontMetrics fm(font());
        int lineas = 0;
        // A paragraph that has no layout yet, or one with no lines in it, still counts as one
        // line.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            lineas += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
        lineas = std::clamp(lineas, min_, max_);
        // Everything around the text: the document margin and the frame, each on two sides, plus
        // 12 pixels, which is what the description's style sheet uses as padding (6 above and 6
        // below).
        const int margen = static_cast<int>(document()->documentMargin() * 2) + frameWidth() * 2 + 12;
        setFixedHeight(lineas * fm.lineSpacing() + margen);
    }

protected:
    // In a single-line field both Return keys end the typing instead of adding a paragraph; every
    // other key, and every key in a multi-line field, goes on to the base class.
    void keyPressEvent(QKeyEvent* e) override {
        // The title's "done" only gives the keyboard back.
        if (unaSolaLinea_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            if (alTerminar) alTerminar();
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    // A new width wraps the text differently, so the lines are counted again. The height set here
    // can cause another resize, but at the same width the count is the same and it settles.
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        ajustarAlto();
    }

private:
    int min_;
    int max_;
    bool unaSolaLinea_;
};

// Needed for any text of the task that goes into a rich text label: a name with "<" or "&" must
// show as typed and not be read as markup.
QString html(const QString& t) { return t.toHtmlEscaped(); }

// A file of the task: its icon, its name and what it is, painted in one widget (a
// task may hold many, and a label each costs a style and a layout of its own); in edit mode
// the remove button sits at its right end.
class FilaDeAdjunto : public QWidget {
public:
    // The second line is "Archivo" alone, or "Archivo • " and the date when there is one. As the
    // texts are painted and not held in labels, the accessible name carries them for screen
    // readers, and the tooltip gives the full name when the painted one is cut.
    FilaDeAdjunto(const AdjuntoDeTicket& a, QWidget* parent)
        : QWidget(parent),
          icono_(NombreDeIcono("insert_drive_file")),
          nombre_(a.name),
          detalle_(QStringLiteral("Archivo") + (a.date.isEmpty() ? QString() : QStringLiteral(" • ") + a.date)) {
        setAccessibleName(nombre_ + QStringLiteral(", ") + detalle_);
        setToolTip(nombre_);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The layout holds no text, only the optional button; the stretch keeps that button at the
        // right end.
        fila_ = new QHBoxLayout(this);
        fila_->setContentsMargins(0, 0, 6, 0);
        fila_->addStretch(1);
    }
    // Adding the button to the layout also makes this row its parent, so it is destroyed with the
    // row whatever parent it was created with.
    void ponerBoton(QWidget* boton) { fila_->addWidget(boton); }
    // At least 56 pixels high, and more only if the button with its margins needs it.
    QSize sizeHint() const override { return {240, std::max(56, fila_->sizeHint().height())}; }
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.divisor, 1));
        p.setBrush(c.fondo);
        // The half-pixel inset centres the 1 pixel border on whole pixels, so it is sharp and no
        // side falls outside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        QColor tinta = c.acento;
        tinta.setAlphaF(0.55);
        pintarIcono(p, icono_, QRectF(12, (height() - 24) / 2.0, 24, 24), tinta);
        // Finds where the text must stop: the left edge of the button, or the row's full width
        // without one. The stretch item has no widget and is skipped.
        int derecha = width();
        for (int i = 0; i < fila_->count(); ++i)
            if (QWidget* w = fila_->itemAt(i)->widget()) derecha = std::min(derecha, w->x());
        // Text starts at 46, after the icon, and ends 8 pixels before the limit. In a row 300 wide
        // with the button at 258 it gets 204 pixels, from 46 to 250; without a button it gets 246.
        // A very narrow row gives 0 and not a negative width.
        const QRect texto(46, 0, std::max(0, derecha - 54), height());
        QFont nombre = font();
        nombre.setPixelSize(13);
        nombre.setWeight(QFont::Bold);
        QFont detalle = font();
        detalle.setPixelSize(11);
        const QFontMetrics fn(nombre);
        const QFontMetrics fd(detalle);
        // Centres the two lines as one block, using the real heights of both fonts.
        const int arriba = (height() - fn.height() - fd.height()) / 2;
        p.setFont(nombre);
        p.setPen(c.texto);
        // The name is cut in the middle so that its ending, where the file extension is, stays
        // readable.
        p.drawText(QRect(texto.x(), arriba, texto.width(), fn.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fn.elidedText(nombre_, Qt::ElideMiddle, texto.width()));
        p.setFont(detalle);
        p.setPen(c.textoSecundario);
        p.drawText(QRect(texto.x(), arriba + fn.height(), texto.width(), fd.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   fd.elidedText(detalle_, Qt::ElideRight, texto.width()));
    }

private:
    NombreDeIcono icono_;
    QString nombre_;
    QString detalle_;
    QHBoxLayout* fila_ = nullptr;
};

// Only the size is set here; the rest of the look comes from TextoVacioDeTicket.
QLabel* textoSecundarioEnCursiva(const QString& texto, QWidget* padre) {
    auto* l = new TextoVacioDeTicket(texto, padre);
    QFont f = l->font();
    f.setPixelSize(13);
    l->setFont(f);
    return l;
}

}  // namespace

// Fills the chips with a copy of the ticket's current state. They do not write to ficha_: a choice
// comes back through onChange to cambiarEstado.
QWidget* MilestoneDetailsWidget::_chips(QWidget* padre) {
    auto* caja = new QWidget(padre);
    caja->setObjectName(QStringLiteral("ticket-estado"));
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    MilestoneStateChips::Datos d;
    d.workflow = ficha_.workflow;
    d.labelId = ficha_.labelId;
    d.importante = ficha_.importante;
    d.labels = ficha_.etiquetas;
    d.showQuestion = ficha_.esPregunta;
    d.answered = ficha_.respondida;
    d.showImportant = true;
    d.compact = false;
    d.conAccion = true;
    d.ubicacion = ficha_.ubicacion;
    auto* chips = new MilestoneStateChips(std::move(d), caja);
    connect(chips, &MilestoneStateChips::onChange, this, &MilestoneDetailsWidget::cambiarEstado);
    fila->addWidget(chips, 0, Qt::AlignLeft);
    // Along with the left alignment, this keeps the chips at their own width instead of spreading
    // them over the whole row.
    fila->addStretch(1);
    return caja;
}

// Builds a label when reading and a field when editing, both in the same font. The label shows the
// trimmed title, or "Sin título" if nothing is left; the field gets the title untouched, so spaces
// being typed are not lost in a rebuild.
QWidget* MilestoneDetailsWidget::_titulo(QWidget* padre) {
    QFont f = padre->font();
    f.setPixelSize(22);
    f.setWeight(QFont::ExtraBold);
    if (!sesion_->editando()) {
        const QString t = sesion_->titulo().trimmed();
        auto* l = new QLabel(t.isEmpty() ? QStringLiteral("Sin título") : t, padre);
        l->setObjectName(QStringLiteral("tarea-titulo"));
        l->setFont(f);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setAccessibleDescription(QStringLiteral("Encabezado"));
        return l;
    }
    auto* campo = new CampoCreciente(1, 3, true, padre);
    campo->setObjectName(QStringLiteral("tarea-titulo-campo"));
    campo->setAccessibleName(QStringLiteral("Nombre de la tarea"));
    campo->setPlaceholderText(QStringLiteral("Nombre de la tarea"));
    campo->setFont(f);
    campo->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 14px; padding: 4px 8px; }")
            .arg(TolvanColorsX::colors(padre).divisor.name(QColor::HexArgb)));
    campo->setPlainText(sesion_->titulo());
    campo->moveCursor(QTextCursor::End);  // typing goes on after the title
    // Gives the field its height now that font and text are final, without waiting for the first
    // resize.
    campo->ajustarAlto();
    // The keyboard goes back to the panel, where Ctrl+S and Esc still reach it.
    campo->alTerminar = [this] { setFocus(Qt::OtherFocusReason); };
    // Connected after the text has been loaded, so that filling the field is not written back to
    // the session as if the user had edited it.
    connect(campo, &QPlainTextEdit::textChanged, this, [this, campo] { sesion_->ponerTitulo(campo->toPlainText()); });
    campoTitulo_ = campo;
    return campo;
}

// When reading, an empty or blank description becomes a short notice and any other text is
// painted; both use the same object name, so a lookup finds whichever is there. When editing, the
// field comes with its section label in a box of its own.
QWidget* MilestoneDetailsWidget::_descripcion(QWidget* padre) {
    if (!sesion_->editando()) {
        const QString notas = sesion_->notas().trimmed();
        if (notas.isEmpty()) {
            QLabel* l = textoSecundarioEnCursiva(QStringLiteral("Sin descripción."), padre);
            l->setObjectName(QStringLiteral("tarea-descripcion-lectura"));
            return l;
        }
        // A long description is laid out once per width and painted.
        auto* l = new TextoPintado(padre);
        l->setObjectName(QStringLiteral("tarea-descripcion-lectura"));
        QFont f = l->font();
        f.setPixelSize(14);
        l->setFont(f);
        l->setTexto(notas);
        return l;
    }
    auto* caja = new QWidget(padre);
    auto* col = new QVBoxLayout(caja);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(piezas::rotuloDeSeccion(QStringLiteral("DESCRIPCIÓN"), caja));
    // Return must add a line here, so the field is not single-line and has no alTerminar; it shows
    // 3 to 12 lines.
    auto* campo = new CampoCreciente(3, 12, false, caja);
    campo->setObjectName(QStringLiteral("tarea-descripcion"));
    campo->setAccessibleName(QStringLiteral("Descripción"));
    campo->setPlaceholderText(
        QStringLiteral("Detallá la tarea: qué hay que hacer, dónde está el error, cómo se reproduce…"));
    QFont f = campo->font();
    f.setPixelSize(14);
    campo->setFont(f);
    campo->setStyleSheet(
        QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 14px; padding: 6px 8px; }")
            .arg(TolvanColorsX::colors(padre).divisor.name(QColor::HexArgb)));
    campo->setPlainText(sesion_->notas());
    campo->moveCursor(QTextCursor::End);
    campo->ajustarAlto();
    // As with the title, connected only after the initial text is in place; from then on each
    // change reaches the session at once.
    connect(campo, &QPlainTextEdit::textChanged, this, [this, campo] { sesion_->ponerNotas(campo->toPlainText()); });
    // The panel sees this field's events before the field does, so it can act on keys that the
    // field would otherwise take.
    campo->installEventFilter(this);
    campoNotas_ = campo;
    col->addWidget(campo);
    return caja;
}

// Joins creator, origin and date into one line: "Creada por Ana · origen · fecha" with a creator,
// or just the origin and date with a forum icon in place of the photo. Gives nullptr when there is
// nothing to show, which the caller must check.
QWidget* MilestoneDetailsWidget::_buildCreador(QWidget* padre) {
    QStringList partes;
    if (!ficha_.origen.isEmpty()) partes << ficha_.origen;
    if (!ficha_.fechaDeCreacion.isEmpty()) partes << ficha_.fechaDeCreacion;
    // A date alone is not enough for this line: it needs a creator or an origin. Nothing has been
    // created yet at this point, so leaving early discards no widget.
    if (!ficha_.creador && ficha_.origen.isEmpty()) return nullptr;
    const TolvanColors c = TolvanColorsX::colors(padre);
    auto* caja = new QWidget(padre);
    caja->setObjectName(QStringLiteral("tarea-creador"));
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    auto* texto = new QLabel(caja);
    texto->setObjectName(QStringLiteral("tarea-creador-texto"));
    texto->setTextFormat(Qt::RichText);
    texto->setWordWrap(true);
    QFont f = texto->font();
    f.setPixelSize(12);
    texto->setFont(f);
    const QString secundario = c.textoSecundario.name(QColor::HexArgb);
    const QString juntas = partes.join(QStringLiteral(" · "));
    if (ficha_.creador) {
        DatosDeAvatar datos;
        datos.radius = 12;
        datos.imageUrl = ficha_.creador->avatarUrl;
        fila->addWidget(UserAvatar::fromName(ficha_.creador->name, datos, caja), 0, Qt::AlignTop);
        // All three values go in through a single arg call, which fills the markers in one pass; a
        // name that itself contains "%1" is therefore left as it is.
        QString t =
            QStringLiteral(
                "<span style=\"color:%1\">Creada por </span><span style=\"color:%2; font-weight:600\">%3</span>")
                .arg(secundario, c.texto.name(QColor::HexArgb), html(ficha_.creador->name));
        if (!juntas.isEmpty())
            t += QStringLiteral("<span style=\"color:%1\"> · %2</span>").arg(secundario, html(juntas));
        texto->setText(t);
    } else {
        fila->addWidget(iconoDeTicket("forum", 20, c.textoSecundario, caja), 0, Qt::AlignTop);
        QString t = juntas;
        // Without a creator the line starts with the origin, so its first letter is raised. This
        // is done before escaping, while the first character is still the real one and not the
        // start of an entity.
        if (!t.isEmpty()) t[0] = t[0].toUpper();
        texto->setText(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(secundario, html(t)));
    }
    fila->addWidget(texto, 1);
    return caja;
}

// Stacks the head from top to bottom and places the question section last. Chips, title, creator
// and description are created anew on each call; only the question section is carried over.
QWidget* MilestoneDetailsWidget::_cabezaDelTicket(QWidget* padre) {
    auto* cabeza = new QWidget(padre);
    cabeza->setObjectName(QStringLiteral("ticket-cabeza"));
    auto* col = new QVBoxLayout(cabeza);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(_chips(cabeza));
    col->addWidget(_titulo(cabeza));
    if (QWidget* creador = _buildCreador(cabeza)) col->addWidget(creador);
    col->addWidget(_descripcion(cabeza));
    // The question section keeps what is typed in it: the same widget moves into each body.
    if (ficha_.pregunta) {
        // A null answerer is passed on when this ticket cannot be answered, and it is worked out
        // again for each body because that can change.
        RespondedorDePregunta* respondedor = ficha_.puedeResponder ? opciones_.respondedor : nullptr;
        if (!seccionDePregunta_) {
            seccionDePregunta_ = new SeccionDePregunta(*ficha_.pregunta, respondedor, opciones_.abrirTickets, cabeza);
            // Connected only when the section is created; doing it on each rebuild would open the
            // ticket several times for one click.
            connect(seccionDePregunta_, &SeccionDePregunta::alAbrirTicket, this, &MilestoneDetailsWidget::abrirTicket);
        } else {
            seccionDePregunta_->ponerDatos(*ficha_.pregunta, respondedor);
        }
        seccionDePregunta_->setObjectName(QStringLiteral("pregunta-de-") + ficha_.taskId);
        // Adding it to this layout also makes the new head its parent, which takes it out of the
        // earlier body. A body destroyed before this step would destroy the section and the text
        // typed in it.
        col->addWidget(seccionDePregunta_);
        // Qt hides a widget when its parent changes, so a section that was moved has to be shown
        // again.
        seccionDePregunta_->show();
    } else if (seccionDePregunta_) {
        // The task no longer has a question. The deletion waits for the event loop, so a rebuild
        // started by one of the section's own signals does not destroy it in the middle of the
        // call.
        seccionDePregunta_->deleteLater();
    }
    return cabeza;
}

// Writes the group and the column in one line, with the column in bold: "Obra · columna Hoy" with
// both, "Obra" with only the group, and "Columna Hoy", capitalised because it starts the line,
// with only the column.
QWidget* MilestoneDetailsWidget::_lineaDeEquipo(QWidget* padre) {
    auto* l = new QLabel(padre);
    l->setObjectName(QStringLiteral("ticket-equipo"));
    l->setTextFormat(Qt::RichText);
    l->setWordWrap(true);
    QString t = html(ficha_.grupo);
    if (!ficha_.grupo.isEmpty() && !ficha_.columna.isEmpty()) t += QStringLiteral(" · ");
    if (!ficha_.columna.isEmpty())
        t += (ficha_.grupo.isEmpty() ? QStringLiteral("Columna ") : QStringLiteral("columna ")) +
             QStringLiteral("<b>%1</b>").arg(html(ficha_.columna));
    l->setText(t);
    return l;
}

// The date comes from the session, while the overdue notice below takes its text from the ticket;
// the session decides whether that notice appears.
QWidget* MilestoneDetailsWidget::_valorDeFecha(QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* col = new QVBoxLayout(caja);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    const FechaLimite& fecha = sesion_->fecha();
    auto* l = piezas::etiqueta(fecha.sinFecha ? QStringLiteral("Sin límite") : fecha.texto, 13, caja, 500);
    l->setObjectName(QStringLiteral("ticket-fecha"));
    col->addWidget(l);
    if (sesion_->mostrarAvisoDeVencida()) {
        auto* aviso = piezas::etiqueta(ficha_.vence.texto, 13, caja, 600);
        aviso->setObjectName(QStringLiteral("detalle-vencida"));
        col->addWidget(aviso);
    }
    return caja;
}

// Puts people, date, photos and team in one card for narrow layouts. The fifth argument of each
// row is true only for the last one: the team row if there is a team, otherwise the photos row.
QWidget* MilestoneDetailsWidget::_datosCompactos(QWidget* padre) {
    auto* tarjeta = new TarjetaDeTicket(padre, QMargins(16, 4, 16, 4));
    tarjeta->setObjectName(QStringLiteral("ticket-datos"));
    QVBoxLayout* filas = tarjeta->contenido();

    // Each person is their photo and name kept together; people that do not fit the row's
    // width go on to the next line, so a narrow page is never pushed wider than its window.
    auto* responsables = new QWidget();
    auto* r = new DisposicionQueSeParte(12, 6, responsables);
    r->setContentsMargins(0, 0, 0, 0);
    const QStringList nombres = sesion_->responsables();
    if (nombres.isEmpty()) r->addWidget(textoSecundarioEnCursiva(QStringLiteral("Nadie"), responsables));
    for (const QString& n : nombres) {
        auto* persona = new QWidget(responsables);
        persona->setObjectName(QStringLiteral("ticket-dato-responsable"));
        auto* h = new QHBoxLayout(persona);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        DatosDeAvatar datos;
        datos.radius = 10;
        // The session gives only names, so the photo is looked up in the ticket by name.
        datos.imageUrl = ficha_.fotoDe(n);
        h->addWidget(UserAvatar::fromName(n, datos, persona));
        h->addWidget(piezas::etiqueta(n, 13, persona, 500));
        r->addWidget(persona);
    }
    auto* fila = new FilaDeDatoDeTicket("person", QStringLiteral("Responsables"), responsables, false, false, tarjeta);
    fila->setObjectName(QStringLiteral("ticket-datos-responsables"));
    filas->addWidget(fila);

    // Being overdue changes both the icon and the row's highlight flag, and it is the same test
    // that adds the notice inside _valorDeFecha, so the three agree.
    const bool vencida = sesion_->mostrarAvisoDeVencida();
    fila = new FilaDeDatoDeTicket(vencida ? NombreDeIcono("event_busy") : NombreDeIcono("event"),
                                  QStringLiteral("Fecha límite"), _valorDeFecha(tarjeta), vencida, false, tarjeta);
    fila->setObjectName(QStringLiteral("ticket-datos-fecha"));
    filas->addWidget(fila);

    // Photos are asked for as read-only and compact here, so fotosEditables_ is left alone; with
    // no photos a short text takes their place.
    QWidget* valorFotos = sesion_->_fotosVisibles().empty()
                              ? static_cast<QWidget*>(textoSecundarioEnCursiva(QStringLiteral("Sin fotos"), nullptr))
                              : _fotos(nullptr, false, true);
    fila = new FilaDeDatoDeTicket("image", QStringLiteral("Fotos"), valorFotos, false, !ficha_.tieneEquipo(), tarjeta);
    fila->setObjectName(QStringLiteral("ticket-datos-fotos"));
    filas->addWidget(fila);

    if (ficha_.tieneEquipo()) {
        fila = new FilaDeDatoDeTicket("group", QStringLiteral("Equipo"), _lineaDeEquipo(tarjeta), false, true, tarjeta);
        fila->setObjectName(QStringLiteral("ticket-datos-equipo"));
        filas->addWidget(fila);
    }
    return tarjeta;
}

// Builds the side card. While editing, the edit controls replace the people, date and photos
// sections; team, creation text and the complete button follow in both modes.
QWidget* MilestoneDetailsWidget::_lateral(QWidget* padre) {
    auto* tarjeta = new TarjetaDeTicket(padre, QMargins(16, 4, 16, 4));
    tarjeta->setObjectName(QStringLiteral("ticket-lateral"));
    QVBoxLayout* col = tarjeta->contenido();
    // Wraps a widget in a section of this card under the given object name. A missing title or
    // count is passed as nullopt, and ultima marks the section that closes the card.
    const auto seccion = [&](std::optional<QString> titulo, std::optional<int> cantidad, QWidget* contenido,
                             const char* clave, bool ultima = false) {
        auto* s = new SeccionLateralDeTicket(std::move(titulo), cantidad, contenido, ultima, tarjeta);
        s->setObjectName(QString::fromLatin1(clave));
        col->addWidget(s);
    };
    if (sesion_->editando()) {
        col->addWidget(_controlesDeEdicion(tarjeta, false));
    } else {
        // The photo lookup keeps a pointer to the panel's own ticket, not a copy, so it reads
        // whatever ficha_ holds when called and must not outlive the panel.
        const FichaDeTicket* f = &ficha_;
        seccion(QStringLiteral("Responsables"), std::nullopt,
                new ResponsablesEnLectura(sesion_->responsables(), [f](const QString& n) { return f->fotoDe(n); }),
                "ticket-lateral-responsables");
        seccion(QStringLiteral("Fecha límite"), std::nullopt, new DatoDeTicket("event", _valorDeFecha(tarjeta)),
                "ticket-lateral-fecha");
        // The count is given even when it is 0, unlike the nullopt of the other sections, which
        // means no count at all.
        const int fotos = static_cast<int>(sesion_->_fotosVisibles().size());
        seccion(QStringLiteral("Fotos de la tarea"), fotos, _fotos(nullptr, false, false), "ticket-lateral-fotos");
    }
    if (ficha_.tieneEquipo())
        seccion(QStringLiteral("Equipo"), std::nullopt, new DatoDeTicket("group", _lineaDeEquipo(tarjeta)),
                "ticket-lateral-equipo");
    if (!ficha_.textoDeCreada.isEmpty()) {
        auto* creada = piezas::etiqueta(ficha_.textoDeCreada, 12, tarjeta, 400, true);
        creada->setObjectName(QStringLiteral("ticket-creada"));
        seccion(QStringLiteral("Creada"), std::nullopt, creada, "ticket-lateral-creada");
    }
    // Must stay the last section added, as it is the one marked ultima.
    seccion(std::nullopt, std::nullopt, _buildCompleteButton(tarjeta), "ticket-lateral-completar", true);
    return tarjeta;
}

// Editable photos get the panel as their host and are remembered in fotosEditables_. Read-only
// ones get no host and leave that pointer as it was.
QWidget* MilestoneDetailsWidget::_fotos(QWidget* padre, bool editables, bool compacta) {
    auto* fotos =
        new TareaFotos(sesion_->_fotosVisibles(), editables ? this : nullptr, compacta, padre, sesion_->reloj());
    if (editables) fotosEditables_ = fotos;
    return fotos;
}

// Stacks subtasks, follow-up and attachments. The subtasks card is created once and then only
// updated, so the same widget is handed from body to body.
QWidget* MilestoneDetailsWidget::_columnaPrincipal(QWidget* padre) {
    auto* columna = new QWidget(padre);
    columna->setObjectName(QStringLiteral("ticket-principal"));
    auto* col = new QVBoxLayout(columna);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    // The subtasks card moves into each new body with its rows, updated where they changed.
    if (subtareas_)
        subtareas_->actualizar(ficha_.teamMembers);
    else
        subtareas_ = new SeccionDeSubtareas(sesion_, ficha_.teamMembers, columna);
    col->addWidget(subtareas_);
    // The work follow-up goes here, built by the page's host when it offers one.
    auto* seguimiento = new QWidget(columna);
    seguimiento->setObjectName(QStringLiteral("ticket-seguimiento"));
    auto* s = new QVBoxLayout(seguimiento);
    s->setContentsMargins(0, 0, 0, 0);
    // Maximum keeps the slot from growing past what its content asks for, so spare height does not
    // open a gap above the attachments.
    seguimiento->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // From here on ponerSeguimiento adds to this body's slot and no longer to the earlier one.
    seguimiento_ = seguimiento;
    // Content handed over before this body existed, or used in the earlier one, moves into the new
    // slot here.
    if (contenidoDelSeguimiento_) s->addWidget(contenidoDelSeguimiento_);
    col->addWidget(seguimiento);
    if (QWidget* adjuntos = _adjuntos(columna)) col->addWidget(adjuntos);
    return columna;
}

// Replaces the follow-up content and takes ownership of it; nullptr just removes what was there.
// It may be called before or after the body is built.
void MilestoneDetailsWidget::ponerSeguimiento(QWidget* contenido) {
    // Passing the same widget again must do nothing, since the next line would otherwise schedule
    // the deletion of the widget about to be shown.
    if (contenidoDelSeguimiento_ == contenido) return;
    if (contenidoDelSeguimiento_) contenidoDelSeguimiento_->deleteLater();
    contenidoDelSeguimiento_ = contenido;
    if (!contenido) return;
    // Kept by the panel itself between bodies; the slot only lends it a place.
    contenido->setParent(this);
    // With no slot yet the content waits as a child of the panel, and _columnaPrincipal places it
    // when it builds the column.
    if (seguimiento_) seguimiento_->layout()->addWidget(contenido);
    contenido->show();
}

// Gives nullptr when there are no attachments, so the column adds no empty card. Each row is known
// by its position in ficha_.adjuntos, which goes into its object name, the audio player and the
// remove button.
QWidget* MilestoneDetailsWidget::_adjuntos(QWidget* padre) {
    if (ficha_.adjuntos.empty()) return nullptr;
    auto* tarjeta = new TarjetaDeTicket(padre);
    tarjeta->setObjectName(QStringLiteral("ticket-adjuntos"));
    tarjeta->contenido()->setSpacing(8);
    tarjeta->contenido()->addWidget(piezas::rotuloDeSeccion(QStringLiteral("ARCHIVOS Y AUDIOS"), tarjeta));
    const bool editando = sesion_->editando();
    for (size_t i = 0; i < ficha_.adjuntos.size(); ++i) {
        const AdjuntoDeTicket& a = ficha_.adjuntos[i];
        const int indice = static_cast<int>(i);
        QToolButton* borrar = nullptr;
        if (editando) {
            borrar = piezas::botonDeIcono("delete_outline", QStringLiteral("adjunto-quitar-%1").arg(i),
                                          QStringLiteral("Quitar ") + a.name, tarjeta);
            // Puts the same icon back in the danger colour, in place of the one the button was
            // created with.
            borrar->setIcon(icono("delete_outline", RanuraDeColor::peligro, borrar));
            // The position is copied into the handler, so it is right only for the list this body
            // was built from; once an attachment is removed the rows need to be built again.
            connect(borrar, &QToolButton::clicked, this, [this, indice] { quitarAdjunto(indice); });
        }
        QWidget* fila = nullptr;
        if (a.esAudio()) {
            // All audio rows share the panel's one player and tell themselves apart by index.
            // audio_ must be set whenever the ticket has an audio attachment.
            auto* audio = new FilaDeAudio(a, indice, *audio_, tarjeta);
            if (borrar) audio->ponerBoton(borrar);
            fila = audio;
        } else {
            auto* archivo = new FilaDeAdjunto(a, tarjeta);
            if (borrar) archivo->ponerBoton(borrar);
            fila = archivo;
        }
        fila->setObjectName(QStringLiteral("adjunto-%1").arg(i));
        tarjeta->contenido()->addWidget(fila);
    }
    return tarjeta;
}

void MilestoneDetailsWidget::quitarAdjunto(int indice) {
    // The running note stops first; so does one further down, whose row moves up a place.
    if (audio_ && audio_->enCurso() && *audio_->enCurso() >= indice) audio_->detener();
    sesion_->quitarAdjunto(indice);
}

// Offers one of two actions by the ticket's state: reopening emits onStatusChange straight from
// the click, while completing goes through completar.
QWidget* MilestoneDetailsWidget::_buildCompleteButton(QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* col = new QVBoxLayout(caja);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto* boton = new QPushButton(caja);
    boton->setObjectName(QStringLiteral("hito-completar"));
    boton->setMinimumHeight(44);
    boton->setCursor(Qt::PointingHandCursor);
    if (ficha_.completada) {
        boton->setText(QStringLiteral("Reabrir tarea"));
        boton->setIcon(icono("replay", RanuraDeColor::acento, boton));
        boton->setProperty("estilo", QStringLiteral("contorno"));
        connect(boton, &QPushButton::clicked, this, [this] { Q_EMIT onStatusChange(QString()); });
        col->addWidget(boton);
        // A completed task gets only the reopen button; the help text below explains completing
        // and would not apply.
        return caja;
    }
    boton->setText(QStringLiteral("Completar y cerrar tarea"));
    boton->setIcon(icono("check", RanuraDeColor::sobreAcento, boton));
    boton->setProperty("estilo", QStringLiteral("relleno"));
    connect(boton, &QPushButton::clicked, this, &MilestoneDetailsWidget::completar);
    col->addWidget(boton);
    auto* ayuda = piezas::etiqueta(
        QStringLiteral("La da por terminada y la saca del tablero. Si solo querés marcarla como hecha y que siga a "
                       "la vista, cambiale el estado a \"Realizada\"."),
        12, caja, 400, true);
    ayuda->setObjectName(QStringLiteral("hito-completar-ayuda"));
    ayuda->setWordWrap(true);
    ayuda->setAlignment(Qt::AlignHCenter);
    col->addWidget(ayuda);
    return caja;
}

}  // namespace tolvan
