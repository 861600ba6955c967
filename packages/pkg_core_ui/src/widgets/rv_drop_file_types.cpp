#include "pkg_core_ui/rv_drop_file_types.h"

#include <array>

namespace pkg_core_ui {
namespace {

constexpr std::array<RVDropFileType, 54> kTypes{{
    {"AAC audio", "public.aac-audio", "audio/aac"},
    {"Android package", "com.android.package-archive", "application/vnd.android.package-archive"},
    {"AVI video", "public.avi", "video/x-msvideo"},
    {"BMP image", "com.microsoft.bmp", "image/bmp"},
    {"bzip2 archive", "public.bzip2-archive", "application/x-bzip2"},
    {"CSV text", "public.comma-separated-values-text", "text/csv"},
    {"Debian package", "org.debian.deb-archive", "application/vnd.debian.binary-package"},
    {"Windows library", "com.microsoft.windows-dynamic-link-library", "application/x-msdownload"},
    {"Apple disk image", "com.apple.disk-image-udif", "application/x-apple-diskimage"},
    {"Word document", "com.microsoft.word.doc", "application/msword"},
    {"Word XML document", "org.openxmlformats.wordprocessingml.document",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"Windows executable", "com.microsoft.windows-executable",
     "application/vnd.microsoft.portable-executable"},
    {"Flash video", "com.adobe.flash.video", "video/x-flv"},
    {"GIF image", "com.compuserve.gif", "image/gif"},
    {"gzip archive", "org.gnu.gnu-zip-archive", "application/gzip"},
    {"HEIC image", "public.heic", "image/heic"},
    {"HEIF image", "public.heif", "image/heif"},
    {"HTML", "public.html", "text/html"},
    {"Icon", "com.microsoft.ico", "image/vnd.microsoft.icon"},
    {"ISO image", "public.iso-image", "application/x-iso9660-image"},
    {"JAR archive", "com.sun.java-archive", "application/java-archive"},
    {"JPEG image", "public.jpeg", "image/jpeg"},
    {"JSON", "public.json", "application/json"},
    {"M4A audio", "com.apple.m4a-audio", "audio/mp4"},
    {"Markdown", "net.daringfireball.markdown", "text/markdown"},
    {"MIDI audio", "public.midi-audio", "audio/midi"},
    {"MP3 audio", "public.mp3", "audio/mpeg"},
    {"MP4 video", "public.mpeg-4", "video/mp4"},
    {"MPEG video", "public.mpeg", "video/mpeg"},
    {"OGG audio", "org.xiph.ogg-audio", "audio/ogg"},
    {"OpenDocument presentation", "org.oasis-open.opendocument.presentation",
     "application/vnd.oasis.opendocument.presentation"},
    {"OpenDocument spreadsheet", "org.oasis-open.opendocument.spreadsheet",
     "application/vnd.oasis.opendocument.spreadsheet"},
    {"OpenDocument text", "org.oasis-open.opendocument.text",
     "application/vnd.oasis.opendocument.text"},
    {"OpenType font", "public.opentype-font", "font/otf"},
    {"PDF document", "com.adobe.pdf", "application/pdf"},
    {"PNG image", "public.png", "image/png"},
    {"PowerPoint presentation", "com.microsoft.powerpoint.ppt", "application/vnd.ms-powerpoint"},
    {"PowerPoint XML presentation", "org.openxmlformats.presentationml.presentation",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"QuickTime video", "com.apple.quicktime-movie", "video/quicktime"},
    {"RAR archive", "com.rarlab.rar-archive", "application/vnd.rar"},
    {"Rich text", "public.rtf", "application/rtf"},
    {"7-Zip archive", "org.7-zip.7-zip-archive", "application/x-7z-compressed"},
    {"SVG image", "public.svg-image", "image/svg+xml"},
    {"Tar archive", "public.tar-archive", "application/x-tar"},
    {"TIFF image", "public.tiff", "image/tiff"},
    {"TrueType font", "public.truetype-ttf-font", "font/ttf"},
    {"WAV audio", "com.microsoft.waveform-audio", "audio/wav"},
    {"WebM video", "org.webmproject.webm", "video/webm"},
    {"WebP image", "org.webmproject.webp", "image/webp"},
    {"Excel workbook", "com.microsoft.excel.xls", "application/vnd.ms-excel"},
    {"Excel XML workbook", "org.openxmlformats.spreadsheetml.sheet",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"XML", "public.xml", "application/xml"},
    {"ZIP archive", "public.zip-archive", "application/zip"},
    {"EPUB book", "org.idpf.epub-container", "application/epub+zip"},
}};

}  // namespace

std::span<const RVDropFileType> rvDropFileTypes() { return kTypes; }

}  // namespace pkg_core_ui
