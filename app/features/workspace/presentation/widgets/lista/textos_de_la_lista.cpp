/*
 * Chooses and builds the Spanish texts of the chat list, its empty states and its settings panel
 * from the arguments alone. Nothing is kept between calls except two constant tables, a pattern
 * and a map of titles, built on first use. The functions stand apart from each other, save that
 * the longer badge texts build on the short one and that the empty state is filled in by a local
 * helper. In that last case the order of the tests matters: the first one that holds decides the
 * message.
 */
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace tolvan {

QString textoSinMarcas(const QString& texto) {
    // Double asterisks and backticks go wherever they stand, but an underscore goes only at the
    // edge of a word: after the start or a space, or before the end, a space or one of the listed
    // signs. So "_hola_, snake_case" becomes "hola, snake_case".
    static const QRegularExpression marcas(QStringLiteral("\\*\\*|`|(?<=^|\\s)_|_(?=$|\\s|[.,;:!?])"));
    QString limpio = texto;
    limpio.remove(marcas);
    return limpio;
}

IndicadorDeNoLeidos indicadorDeNoLeidos(int64_t unreadCount, bool markedUnread) {
    // A real count wins over the manual mark; the mark matters only when the count is zero or
    // less.
    if (unreadCount > 0) return IndicadorDeNoLeidos::cantidad;
    return markedUnread ? IndicadorDeNoLeidos::punto : IndicadorDeNoLeidos::nada;
}

QString textoDeNoLeidos(int64_t unreadCount) {
    return unreadCount >= 1000 ? QStringLiteral("999+") : QString::number(unreadCount);
}

QString MilestonesBadge::etiqueta(int n) {
    return QString::number(n) + (n >= 2 ? QStringLiteral(" tareas") : QStringLiteral(" tarea"));
}

QString MilestonesBadge::etiquetaAccesible(int n) {
    return etiqueta(n) + QStringLiteral(". Abrir el tablero del grupo");
}

QString MilestonesBadge::tooltip(int n, bool compacto) {
    // The compact badge leaves out the word, so its tooltip has to say the count too; the full
    // badge already shows it.
    return compacto ? etiquetaAccesible(n) : QStringLiteral("Abrir el tablero del grupo");
}

bool indicadorCompacto(const MedidasDelTitulo& m, double disponible) {
    // A name of 100 and a label of 45 need 179; pinned makes it 196, and a "Visita" 30 wide adds
    // 48 more, 244. The comparison below is strict, so an exact fit keeps the full label.
    double necesario = m.nombre + m.etiqueta + 34;
    if (m.visita) necesario += 18 + *m.visita;
    if (m.fijado) necesario += 17;
    if (m.silenciado) necesario += 17;
    return necesario > disponible;
}

QString textoDeEscritura(const QString& typingLabel, bool esGrupo) {
    // Only a group needs to say who is typing; in other chats typingLabel is ignored.
    return esGrupo ? typingLabel + QStringLiteral(" está escribiendo…") : QStringLiteral("escribiendo…");
}

QString textoDeArchivados(int cantidad) { return QStringLiteral("Archivados (%1)").arg(cantidad); }

namespace {

// The defaults leave a button with an empty label and the action ninguna, which is how a state
// without that button is expressed.
EstadoVacioDeLista vacio(QString clave, QString icono, QString titulo, QString texto, QString accion = {},
                         AccionDeVacio alAccion = AccionDeVacio::ninguna, QString segunda = {},
                         AccionDeVacio alSegunda = AccionDeVacio::ninguna) {
    EstadoVacioDeLista e;
    e.clave = std::move(clave);
    e.icono = std::move(icono);
    e.titulo = std::move(titulo);
    e.texto = std::move(texto);
    e.accion = std::move(accion);
    e.alAccion = alAccion;
    e.segunda = std::move(segunda);
    e.alSegunda = alSegunda;
    return e;
}

}  // namespace

EstadoVacioDeLista estadoVacioDeLista(const EntradaDeVacio& e) {
    const QString todos = QStringLiteral("Tocá \"Todos\" para ver todos tus chats.");
    const QString verTodos = QStringLiteral("Ver todos");
    // The archived panel is settled first, so the search and the filter have no effect on its
    // message.
    if (e.panelDeArchivados) {
        return vacio(QStringLiteral("vacio-archivados"), QStringLiteral("archivo"),
                     QStringLiteral("No tenés chats archivados"),
                     QStringLiteral("Archivá un chat desde su menú para sacarlo de la lista."),
                     QStringLiteral("Volver a los chats"), AccionDeVacio::volverALosChats);
    }
    if (e.hayChats) {
        // Archiving is given as the reason only when neither a search nor a filter could be what
        // hides the chats.
        if (e.busqueda.isEmpty() && e.filtro == QLatin1String("todos") && e.hayArchivados) {
            return vacio(QStringLiteral("vacio-todo-archivado"), QStringLiteral("archivo"),
                         QStringLiteral("Todos tus chats están archivados"),
                         QStringLiteral("Los encontrás en \"Archivados\", arriba."));
        }
        // A search outranks the filter: typing while "no_leidos" is active reports the search. The
        // text is not trimmed, so a single space counts as a search.
        if (!e.busqueda.isEmpty()) {
            return vacio(QStringLiteral("vacio-sin-resultados"), QStringLiteral("buscar-nada"),
                         QStringLiteral("Sin resultados para \"%1\"").arg(e.busqueda),
                         QStringLiteral("Probá con otro nombre o empezá un chat nuevo."), QStringLiteral("Nuevo chat"),
                         AccionDeVacio::nuevoChat, QStringLiteral("Borrar búsqueda"), AccionDeVacio::borrarBusqueda);
        }
        // This has to come before the last filter test, which would otherwise announce a user's
        // own filter as having no groups.
        if (e.nombreDeFiltroPropio) {
            return vacio(
                QStringLiteral("vacio-filtro"), QStringLiteral("filtro-nada"),
                QStringLiteral("Todavía no hay chats con los contactos de \"%1\"").arg(*e.nombreDeFiltroPropio),
                QStringLiteral("Escribiles y van a aparecer acá."), verTodos, AccionDeVacio::verTodos);
        }
        if (e.filtro == QLatin1String("no_leidos")) {
            return vacio(QStringLiteral("vacio-filtro"), QStringLiteral("filtro-nada"),
                         QStringLiteral("No tenés mensajes sin leer"), todos, verTodos, AccionDeVacio::verTodos);
        }
        if (e.filtro != QLatin1String("todos")) {
            return vacio(QStringLiteral("vacio-filtro"), QStringLiteral("filtro-nada"),
                         QStringLiteral("No tenés grupos"), todos, verTodos, AccionDeVacio::verTodos);
        }
    }
    // The wide layout gets a plain notice without icon or button; the narrow one below offers to
    // start a chat.
    if (e.ancha) {
        return vacio(QStringLiteral("vacio-sin-chats"), QString(), QStringLiteral("Sin conversaciones"),
                     QStringLiteral("Tus chats van a aparecer acá."));
    }
    return vacio(QStringLiteral("vacio-sin-chats"), QStringLiteral("conversaciones"),
                 QStringLiteral("Todavía no tenés chats"),
                 QStringLiteral("Escribile a un contacto o creá un grupo de trabajo para empezar."),
                 QStringLiteral("Nuevo chat"), AccionDeVacio::nuevoChat);
}

std::optional<QString> tituloDePanel(const QString& modo) {
    static const QHash<QString, QString> kTitulos = {
        {QStringLiteral("new_chat"), QStringLiteral("Nuevo chat")},
        {QStringLiteral("archived"), QStringLiteral("Archivados")},
        {QStringLiteral("settings"), QStringLiteral("Configuración")},
        {QStringLiteral("profile"), QStringLiteral("Perfil")},
        {QStringLiteral("destacados"), QStringLiteral("Mensajes destacados")},
    };
    const auto it = kTitulos.constFind(modo);
    if (it == kTitulos.constEnd()) return std::nullopt;
    return *it;
}

QString subtituloDeTarjetaDePerfil(const std::optional<QString>& disponibilidad, const QString& info) {
    QStringList partes;
    // Absent and empty availability are treated alike, and join puts the separator only between
    // parts that are present, so a lone part stands without it.
    if (disponibilidad && !disponibilidad->isEmpty()) partes << *disponibilidad;
    if (!info.isEmpty()) partes << info;
    return partes.join(QStringLiteral(" · "));
}

QString subtituloDeFondo(const QString& tipoDeFondo) {
    // Other types appear as they come, so "color" reads "Personalizado (color)".
    if (tipoDeFondo == QLatin1String("predeterminado")) return QStringLiteral("Fondo predeterminado");
    return QStringLiteral("Personalizado (%1)").arg(tipoDeFondo);
}

}  // namespace tolvan
