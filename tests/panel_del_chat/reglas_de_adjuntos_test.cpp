// The rules of the attachment flows and the drop zone: how a picked file is routed, its size
// label, the name a picked item goes out under, and what the drop zone says.

#include "features/workspace/presentation/widgets/panel_del_chat/reglas_de_adjuntos.h"

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

TEST(ReglasDeAdjuntos, UnArchivoElegidoVaAlVideoALaImagenOSaleComoArchivo) {
    const struct {
        const char* nombre;
        bool conRuta;
        RutaDeArchivo ruta;
    } casos[] = {
        {"clip.MOV", true, RutaDeArchivo::video},        {"clip.mp4", true, RutaDeArchivo::video},
        {"peli.mkv", true, RutaDeArchivo::video},        {"clip.mp4", false, RutaDeArchivo::archivo},
        {"foto.JPG", true, RutaDeArchivo::imagen},       {"foto.jpeg", false, RutaDeArchivo::imagen},
        {"logo.png", true, RutaDeArchivo::imagen},       {"anim.gif", true, RutaDeArchivo::imagen},
        {"img.webp", true, RutaDeArchivo::imagen},       {"scan.bmp", true, RutaDeArchivo::archivo},
        {"informe.PDF", true, RutaDeArchivo::archivo},   {"notas.txt", true, RutaDeArchivo::archivo},
        {"sin-extension", true, RutaDeArchivo::archivo}, {"png", true, RutaDeArchivo::archivo},
    };
    for (const auto& c : casos)
        EXPECT_EQ(rutaDeArchivoElegido(QString::fromUtf8(c.nombre), c.conRuta), c.ruta) << c.nombre << c.conRuta;
}

TEST(ReglasDeAdjuntos, LaEtiquetaDeTamanoPasaAMegasPorEncimaDeMilVeinticuatroKilos) {
    const struct {
        int64_t bytes;
        const char* etiqueta;
    } casos[] = {
        {2'621'440, "2.5 MB"}, {300, "0.3 KB"},   {0, "0.0 KB"},           {1'048'576, "1024.0 KB"},
        {1'048'577, "1.0 MB"}, {1'536, "1.5 KB"}, {62'914'560, "60.0 MB"}, {51, "0.0 KB"},
    };
    for (const auto& c : casos) EXPECT_EQ(etiquetaDeTamano(c.bytes), QString::fromUtf8(c.etiqueta)) << c.bytes;
}

// A picked item's path must never reach the chat: only its file name does, whichever
// separator the path uses.
TEST(ReglasDeAdjuntos, ElNombreDeUnArchivoElegidoNoLlevaSusCarpetas) {
    const struct {
        const char* ruta;
        const char* nombre;
    } casos[] = {
        {"/home/ana/Imágenes/vacaciones/foto.jpg", "foto.jpg"},
        {"/tmp/clip.MOV", "clip.MOV"},
        {"C:\\Users\\ana\\Pictures\\foto.png", "foto.png"},
        {"informe.pdf", "informe.pdf"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(nombreDeArchivoElegido(QString::fromUtf8(c.ruta)), QString::fromUtf8(c.nombre));
}

TEST(ReglasDeAdjuntos, LaZonaNombraElChatAbiertoODiceQueHayQueAbrirUno) {
    EXPECT_EQ(nombreParaLaZona(false, QStringLiteral("Producto")), std::nullopt);
    EXPECT_EQ(nombreParaLaZona(true, QStringLiteral("Producto")), QStringLiteral("Producto"));
    EXPECT_EQ(nombreParaLaZona(true, QString()), QStringLiteral("este chat"));

    const TextosDeLaZona sin = textosDeLaZona(std::nullopt);
    EXPECT_EQ(sin.titulo, QStringLiteral("Abrí un chat para enviar archivos"));
    EXPECT_EQ(sin.pista, QStringLiteral("Elegí una conversación de la lista y volvé a arrastrarlos."));
    const TextosDeLaZona con = textosDeLaZona(QStringLiteral("este chat"));
    EXPECT_EQ(con.titulo, QStringLiteral("Soltá los archivos para enviarlos a este chat"));
    EXPECT_EQ(con.pista, QStringLiteral("Antes de enviar vas a ver una vista previa."));
}

}  // namespace
}  // namespace tolvan::test
