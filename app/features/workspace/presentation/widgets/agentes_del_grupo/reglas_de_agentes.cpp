/*
 * Turns the records of grants, access links and chats into the Spanish texts and the yes-or-no
 * decisions of the agents' screens. State is not kept between calls: the moment comes in as an
 * argument or through the clock, and the static tables are constant. Small rules feed larger ones,
 * so llaveParaComando decides whether comandoClaudeCode gives a command, and estadoDeEnlace
 * supplies the middle of subtituloDeEnlace. The chooser's search needs an order of calls: the
 * caller passes the typed text through plano first, since chatVisible folds just the chat's name.
 */
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace tolvan {

// ---- Connecting ----

QString etiquetaLimpia(const QString& texto) { return texto.trimmed(); }

// The length is taken after trimming, so a text of spaces counts 0 and is refused, and outer
// spaces do not use up the limit. An emoji stored as a surrogate pair counts as two.
bool etiquetaValida(const QString& texto) {
    const qsizetype n = etiquetaLimpia(texto).size();
    return n >= 1 && n <= kLargoMaximoDeEtiqueta;
}

int64_t restanteMs(int64_t venceEn, int64_t ahora) {
    // The difference is signed, so a code already past its time gives a negative number that ends
    // as 0: 10000 against 9400 leaves 600, against 10400 it gives -400 and so 0.
    const int64_t r = venceEn - ahora;
    return r < 1 ? 0 : r;
}

QString cuentaRegresiva(int64_t restante) {
    if (restante <= 0) return QStringLiteral("Venció");
    // Rounding up keeps a running code from showing 0:00: 1 ms gives (1 + 999) / 1000 = 1, shown
    // as 0:01, and 60001 ms gives 61, shown as 1:01. Minutes do not turn into hours, so 3600000 ms
    // reads 60:00.
    const int64_t s = (restante + 999) / 1000;
    return QStringLiteral("Vence en %1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

bool llaveParaComando(const QString& llave) {
    // Needed apart from the loop, which finds no wrong character in an empty key and would accept
    // it.
    if (llave.isEmpty()) return false;
    for (const QChar c : llave) {
        const char16_t u = c.unicode();
        // Compared by ASCII ranges because QChar::isLetter would also take ñ and the letters of
        // other scripts.
        const bool letra = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        const bool digito = u >= '0' && u <= '9';
        if (!letra && !digito && u != '.' && u != '_' && u != '~' && u != '-') return false;
    }
    return true;
}

std::optional<QString> comandoClaudeCode(const QString& direccionMcp, const QString& llave) {
    // The key is refused, not escaped: inside double quotes a shell still acts on dollar signs,
    // backquotes and the closing quote, and none of them is in the accepted alphabet.
    if (!llaveParaComando(llave)) return std::nullopt;
    return QStringLiteral("claude mcp add --transport http tolvan ") + direccionMcp + QStringLiteral(" --header ") +
           QLatin1Char('"') + QStringLiteral("Authorization: Bearer ") + llave + QLatin1Char('"');
}

QString subtituloDeAcceso(const AccesoDelegado& a, const RelojLocal& reloj) {
    QString s = a.estadoLegible();
    // Without a known host this part drops out and the state is followed directly by the
    // permission.
    if (a.clienteHost) s += QStringLiteral(" desde ") + *a.clienteHost;
    s += QStringLiteral(" · ") + a.permisoLegible() + QStringLiteral(" · Último uso: ");
    s += a.ultimoUso ? momentoLabel(a.ultimoUso, QStringLiteral("Nunca"), reloj) : QStringLiteral("Nunca");
    return s;
}

std::pair<std::vector<AccesoDelegado>, std::vector<AccesoDelegado>> separarHistorial(
    const std::vector<AccesoDelegado>& accesos) {
    std::pair<std::vector<AccesoDelegado>, std::vector<AccesoDelegado>> r;
    // The conditional picks the vector itself, so each grant is copied into exactly one of the
    // two, and the single pass keeps the order in both.
    for (const auto& a : accesos) (a.desconectable() ? r.first : r.second).push_back(a);
    return r;
}

// ---- Approving ----

bool codigoCompleto(const QString& texto) {
    // Counting, not matching a pattern, lets separators through: ABCD-1234 gives 8 and passes,
    // ABCD-123 gives 7 and does not. The text is not cleaned here, so a caller that needs the bare
    // code has to strip it.
    int n = 0;
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) ++n;
    }
    return n == 8;
}

// ---- A grant ----

QString textoChats(const AccesoDelegado& a) {
    // The all-chats switch outranks the count, so a.chats is not read in this branch;
    // chatsDirectos decides between "chats" and "grupos".
    if (a.chatsTodos) {
        return QStringLiteral("Leer todos tus ") +
               (a.chatsDirectos ? QStringLiteral("chats") : QStringLiteral("grupos")) +
               QStringLiteral(", también los nuevos") +
               (a.puedeEscribir() ? QStringLiteral(", y escribir ahí") : QString());
    }
    // With no chat chosen the writing permission is left unsaid, as there is nowhere to write.
    if (a.chats == 0) return QStringLiteral("Leer chats: ninguno elegido");
    const QString cuantos =
        a.chats == 1 ? QStringLiteral("1 chat elegido") : QStringLiteral("%1 chats elegidos").arg(a.chats);
    return QStringLiteral("Leer ") + cuantos + (a.puedeEscribir() ? QStringLiteral(" y escribir ahí") : QString());
}

QString etiquetaChats(const AccesoDelegado& a) {
    // Same precedence as textoChats: the switch first, then the count, so the chip and the
    // sentence agree on the case.
    if (a.chatsTodos) return QStringLiteral("Todos los chats");
    if (a.chats == 0) return QStringLiteral("Sin chats · Elegir");
    if (a.chats == 1) return QStringLiteral("1 chat");
    return QStringLiteral("%1 chats").arg(a.chats);
}

QString usoDeAsistente(const AccesoDelegado& a, const RelojLocal& reloj) {
    const QString uso = a.ultimoUso ? momentoLabel(a.ultimoUso, QStringLiteral("sin usar todavía"), reloj)
                                    : QStringLiteral("sin usar todavía");
    // The QString() wrap gives both branches one type even where + yields a string builder and not
    // a QString.
    return a.clienteHost ? QString(*a.clienteHost + QStringLiteral(" · ") + uso) : uso;
}

QString avisoDeCambioDeChats(std::optional<bool> todos, std::optional<bool> directos) {
    // The all-chats switch is looked at first and hides the other if both are given. The caller
    // must give one: with neither, the last text would be returned.
    if (todos) {
        return *todos ? QStringLiteral("Lee todos tus grupos, también los nuevos")
                      : QStringLiteral("Ahora lee solo los chats que elijas");
    }
    if (directos && *directos) return QStringLiteral("También lee tus chats de a dos");
    return QStringLiteral("Ya no lee tus chats de a dos");
}

QString avisoDeChatsElegidos(int64_t n) {
    if (n == 0) return QStringLiteral("No lee ningún chat");
    if (n == 1) return QStringLiteral("Lee 1 chat");
    return QStringLiteral("Lee %1 chats").arg(n);
}

QString descripcionDeAsistentes(const QString& nombrePropio) {
    // An empty name still gives a full sample signature: «Tu nombre (Claude)».
    const QString nombre = nombrePropio.isEmpty() ? QStringLiteral("Tu nombre") : nombrePropio;
    return QStringLiteral("Claude, ChatGPT, Cursor… Ve y maneja tu tablero y los chats que elijas, firmando ") +
           QStringLiteral("«") + nombre + QStringLiteral(" (Claude)»") + QStringLiteral(".");
}

// ---- Bots and access links ----

QString rotuloDeBot(const EnlaceDeAcceso& e) { return e.label.value_or(QStringLiteral("Bot")); }

QString inicialDe(const QString& texto) {
    if (texto.isEmpty()) return QStringLiteral("?");
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, texto);
    // A visible character can span several UTF-16 units, such as an emoji pair or a letter with a
    // combining accent, and left(1) would cut it in half. toNextBoundary gives -1 when it finds no
    // boundary, and then one unit is taken.
    const qsizetype fin = grafemas.toNextBoundary();
    return texto.left(fin > 0 ? fin : 1).toUpper();
}

QString chatDeBot(const EnlaceDeAcceso& e) {
    if (!e.chatName) return QStringLiteral("su chat ya no existe");
    return QStringLiteral("en «") + *e.chatName + QStringLiteral("»");
}

std::vector<EnlaceDeAcceso> enlacesActivos(const std::vector<EnlaceDeAcceso>& enlaces) {
    std::vector<EnlaceDeAcceso> r;
    for (const auto& e : enlaces)
        if (e.activo()) r.push_back(e);
    return r;
}

QString estadoDeEnlace(const EnlaceDeAcceso& e) {
    // Being online counts just for an active link; a closed one goes on to its reason.
    if (e.activo()) return e.online ? QStringLiteral("En línea") : QStringLiteral("Activo");
    // An absent reason and one not listed below both end in the plain "Cerrado".
    const QString motivo = e.closedReason.value_or(QString());
    if (motivo == QLatin1String("revoked")) return QStringLiteral("Revocado por vos");
    if (motivo == QLatin1String("expelled")) return QStringLiteral("Te lo sacaron del chat");
    if (motivo == QLatin1String("chat_deleted")) return QStringLiteral("Cerrado al borrarse el chat");
    if (motivo == QLatin1String("deleted_local")) return QStringLiteral("Cerrado desde el extremo");
    return QStringLiteral("Cerrado");
}

QString subtituloDeEnlace(const EnlaceDeAcceso& e) {
    // The orphan mark wins over chatName, so a name still held by the record is not shown for a
    // deleted chat.
    const QString chat = e.huerfano ? QStringLiteral("Chat eliminado") : e.chatName.value_or(QStringLiteral("Chat"));
    QString s = chat + QStringLiteral(" · ") + estadoDeEnlace(e);
    if (e.movimientos > 0) s += QStringLiteral(" · movido %1×").arg(e.movimientos);
    return s;
}

std::vector<OpcionDeEnlace> opcionesDeEnlace(const EnlaceDeAcceso& e) {
    // Re-minting is offered whatever the link's state; the other two depend on it. An active
    // orphan gets rotar, mover and revocar in that order, a closed link with its chat just rotar.
    std::vector<OpcionDeEnlace> r{{QStringLiteral("Re-acuñar (credencial nueva)"), QStringLiteral("rotar"), false}};
    if (e.huerfano) r.push_back({QStringLiteral("Reapuntar a otro chat"), QStringLiteral("mover"), false});
    if (e.activo()) r.push_back({QStringLiteral("Revocar"), QStringLiteral("revocar"), true});
    return r;
}

QString lineaDePendiente(const ReclamoPendiente& r) {
    return r.chatName ? QString(QStringLiteral("Sin canjear · ") + *r.chatName) : QStringLiteral("Sin canjear");
}

// ---- The group's agents ----

QString encabezadoDeAgentes(size_t cuantos) {
    // Zero takes the plural: 0 AGENTES.
    return cuantos == 1 ? QStringLiteral("1 AGENTE") : QStringLiteral("%1 AGENTES").arg(cuantos);
}

QString rotuloDeAgente(const EnlaceDeAcceso& e) { return e.label.value_or(QStringLiteral("Agente")); }

QString subtituloDeAgente(const EnlaceDeAcceso& e) {
    // An assistant's line says nothing of a connection: online is read just for outside endpoints,
    // below.
    if (e.asistente()) {
        if (e.mine) return QStringLiteral("Tu asistente · lee este chat");
        return QStringLiteral("Asistente de ") + e.duenoNombre.value_or(QStringLiteral("un miembro")) +
               QStringLiteral(" · lee este chat");
    }
    // Ownership outranks the name, so the user's own endpoint reads "Tuyo" even when duenoNombre
    // is filled; without either it falls back to "Agente externo".
    const QString quien = e.mine          ? QStringLiteral("Tuyo")
                          : e.duenoNombre ? QString(QStringLiteral("De ") + *e.duenoNombre)
                                          : QStringLiteral("Agente externo");
    return quien + QStringLiteral(" · ") +
           (e.online ? QStringLiteral("En línea") : QStringLiteral("No está del otro lado"));
}

QString textoParaSacar(const EnlaceDeAcceso& e) {
    // The two kinds are told different consequences: the user's own assistant stays connected to
    // the account and can be chosen again, while an endpoint is disconnected and needs a new
    // access.
    if (e.asistente()) {
        if (e.mine)
            return QStringLiteral(
                "Deja de leer y escribir en este chat. Sigue conectado a tu cuenta y lo podés volver "
                "a elegir desde Agentes.");
        return QStringLiteral("Deja de leer y escribir en este chat. Es de ") +
               e.duenoNombre.value_or(QStringLiteral("otro miembro")) +
               QStringLiteral(": el grupo recibe un aviso de que lo sacaste.");
    }
    const QString comienzo = QStringLiteral("Se desconecta ahora y deja de leer y escribir en este grupo.");
    if (e.mine) return comienzo + QStringLiteral(" Para volver a sumarlo hay que generar otro acceso.");
    return comienzo + QStringLiteral(" Es de ") + e.duenoNombre.value_or(QStringLiteral("otra persona")) +
           QStringLiteral(": lo va a ver como \"expulsado\" en sus accesos.");
}

// ---- The chat chooser ----

QString plano(const QString& texto) {
    // The two strings form one table by position and must keep the same length and order: é is at
    // index 4 and so is its e. A letter added to just one of them would shift the replies or make
    // at() read past the end.
    static const QString conAcento = QStringLiteral("áàäâéèëêíìïîóòöôúùüûñ");
    static const QString sinAcento = QStringLiteral("aaaaeeeeiiiioooouuuun");
    // Lowered before the lookup because the table holds just small letters; Á becomes á and then
    // a.
    QString r = texto.toLower();
    for (QChar& c : r) {
        const qsizetype i = conAcento.indexOf(c);
        if (i >= 0) c = sinAcento.at(i);
    }
    return r;
}

bool chatVisible(const ChatElegible& c, const QString& busquedaPlana, std::optional<FiltroDeChats> filtro,
                 int64_t ahora) {
    // Search and filter must both hold. A search with capitals or accents would not match, since
    // the name it is compared with has lost them.
    if (!busquedaPlana.isEmpty() && !plano(c.nombre).contains(busquedaPlana)) return false;
    if (!filtro) return true;
    switch (*filtro) {
        case FiltroDeChats::recientes:
            // A chat without a last message counts as moment 0, far older than the window under a
            // present-day clock. The limit is inclusive: a message exactly kTreintaDiasMs old
            // still shows.
            return c.ultimoMensajeAt.value_or(0) >= ahora - kTreintaDiasMs;
        case FiltroDeChats::fijados:
            return c.fijado;
        case FiltroDeChats::equipos:
            return c.equipoNombre.has_value();
        case FiltroDeChats::directos:
            return c.esDirecto();
    }
    return true;
}

QString lineaDeCuenta(size_t visibles, bool acotada) {
    if (!acotada) return QStringLiteral("Todos tus chats  %1").arg(visibles);
    return visibles == 1 ? QStringLiteral("1 chat") : QStringLiteral("%1 chats").arg(visibles);
}

std::optional<BotonMasivo> botonMasivo(size_t permitidosVisibles, size_t deEllosElegidos) {
    // Checked first, since 0 chosen of 0 visible would pass the next test and offer to take out
    // none.
    if (permitidosVisibles == 0) return std::nullopt;
    // Taking out is offered just when the whole visible set is chosen. With 5 visible, 3 chosen
    // gives "Elegir los 5", the total and not the 2 that lack, and 5 chosen gives "Quitar los 5".
    if (deEllosElegidos == permitidosVisibles)
        return BotonMasivo{QStringLiteral("Quitar los %1").arg(permitidosVisibles), true};
    return BotonMasivo{QStringLiteral("Elegir los %1").arg(permitidosVisibles), false};
}

ContadorDeElegidos contadorDeElegidos(size_t elegidos, size_t recibidos) {
    ContadorDeElegidos r;
    r.cuenta =
        QStringLiteral("%1 ").arg(elegidos) + (elegidos == 1 ? QStringLiteral("elegido") : QStringLiteral("elegidos"));
    // The cap itself is allowed: 300 of 420 reads "300 elegidos de 420", and 301 is over and reads
    // "301 elegidos · hasta 300".
    r.excedido = elegidos > static_cast<size_t>(kMaximoDeChatsElegidos);
    r.resto = r.excedido ? QStringLiteral(" · hasta %1").arg(kMaximoDeChatsElegidos)
                         : QStringLiteral(" de %1").arg(recibidos);
    return r;
}

// Sets compare by content, so the order of the taps does not matter and a chat taken out and put
// back is no change.
bool hayCambios(const std::set<QString>& elegidos, const std::set<QString>& cargados) { return elegidos != cargados; }

QString subtituloDeChatElegible(const ChatElegible& c) {
    // The refusal comes first, so a team's or a direct chat that takes no assistants shows the
    // reason and not its kind.
    if (!c.permitido) return QStringLiteral("El grupo no acepta asistentes");
    if (c.equipoNombre) return QStringLiteral("Equipo");
    if (c.esDirecto()) return QStringLiteral("Directo");
    return {};
}

std::optional<QColor> colorDeEquipoValido(const std::optional<QString>& color) {
    // Stricter than QColor, which would also read names such as "red" and short forms such as
    // "#fff".
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!color || !hex.match(*color).hasMatch()) return std::nullopt;
    return QColor(*color);
}

int indiceDeColor(const QString& nombre) {
    // FNV-1a over the UTF-16 units: the same index for a name on every run.
    uint32_t h = 2166136261u;
    for (const QChar c : nombre) {
        // The xor goes before the product, and the unsigned product wraps modulo 2^32 by
        // definition. Changing the order or a constant would give names other indexes.
        h ^= c.unicode();
        h *= 16777619u;
    }
    // The remainder is taken unsigned, before the cast, so it cannot be negative. An empty name
    // skips the loop and gets 2166136261 % 5 = 1.
    return static_cast<int>(h % 5u);
}

}  // namespace tolvan
