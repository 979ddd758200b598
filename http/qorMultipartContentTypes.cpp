/*
 * Maps a file name to the media type for its part header by taking the lower-cased text from the
 * name's last dot and looking it up in the built-in table. The table is an ordered array of
 * extension and type pairs. On the first lookup it is copied into a hash map that lasts for the
 * life of the program, and each later lookup only searches that map. A name with no extension, or
 * with one the table lacks, gets "application/octet-stream".
 */
#include "http/qorMultipartContentTypes.h"

#include <unordered_map>

namespace qor::multipart {

namespace {

// One table row: an extension and the media type sent for it. Every extension is written in lower
// case so that it can match what FileExtension returns.
struct TExtensionType {
  // Includes the leading dot, as in ".pdf". FileExtension always keeps the dot, so a row written
  // without one could never match.
  const char* extension;
  // Copied as it stands into the Content-Type line of the part header. It is a string literal, so
  // the map's views into it stay valid for the whole program.
  const char* contentType;
};

// Looked up in order: the first row for an extension wins. The audio, video and image rows
// that the OpenAI uploads use come first and must keep these exact values, including the
// legacy "x-" types; servers have been seeing these for years. JSON, JSON Lines, CSV, FLAC, Ogg
// audio and Opus are absent on purpose and go out as "application/octet-stream".
constexpr TExtensionType kExtensionTypes[] = {
    {".mp3", "audio/x-mpg"},
    {".mpga", "audio/x-mpg"},
    {".m4a", "audio/x-mpg"},
    {".mp4", "video/mpeg"},
    {".mpeg", "video/x-mpeg2a"},
    {".wav", "audio/x-wav"},
    {".webm", "video/webm"},
    {".ogg", "application/ogg"},
    {".png", "image/x-png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".txt", "text/plain"},
    {".pdf", "application/pdf"},

    // Audio
    {".aac", "audio/aac"},
    {".aif", "audio/x-aiff"},
    {".aifc", "audio/x-aiff"},
    {".aiff", "audio/x-aiff"},
    {".au", "audio/basic"},
    {".snd", "audio/basic"},
    {".kar", "audio/midi"},
    {".mid", "audio/midi"},
    {".midi", "audio/midi"},
    {".rmi", "audio/mid"},
    {".mp2", "audio/mpeg"},
    {".m3u", "audio/x-mpegurl"},
    {".m3u8", "application/vnd.apple.mpegurl"},
    {".pls", "audio/x-scpls"},
    {".ra", "audio/x-pn-realaudio"},
    {".ram", "audio/x-pn-realaudio"},
    {".rm", "audio/x-pn-realaudio"},
    {".wma", "audio/x-ms-wma"},
    {".wax", "audio/x-ms-wax"},
    {".amr", "audio/amr"},
    {".ac3", "audio/ac3"},
    {".caf", "audio/x-caf"},
    {".gsm", "audio/x-gsm"},
    {".mka", "audio/x-matroska"},
    {".spx", "audio/ogg"},
    {".weba", "audio/webm"},

    // Video
    {".3gp", "video/3gpp"},
    {".3g2", "video/3gpp2"},
    {".asf", "video/x-ms-asf"},
    {".asx", "video/x-ms-asf"},
    {".avi", "video/x-msvideo"},
    {".dv", "video/x-dv"},
    {".flv", "video/x-flv"},
    {".m1v", "video/mpeg"},
    {".m2v", "video/mpeg"},
    {".m4v", "video/x-m4v"},
    {".mkv", "video/x-matroska"},
    {".mov", "video/quicktime"},
    {".qt", "video/quicktime"},
    {".movie", "video/x-sgi-movie"},
    {".mpe", "video/mpeg"},
    {".mpg", "video/mpeg"},
    {".mpv2", "video/mpeg"},
    {".ogv", "video/ogg"},
    {".ts", "video/mp2t"},
    {".vob", "video/mpeg"},
    {".wm", "video/x-ms-wm"},
    {".wmv", "video/x-ms-wmv"},
    {".wmx", "video/x-ms-wmx"},
    {".wvx", "video/x-ms-wvx"},

    // Images
    {".bmp", "image/bmp"},
    {".cgm", "image/cgm"},
    {".cod", "image/cis-cod"},
    {".cur", "image/x-icon"},
    {".ico", "image/x-icon"},
    {".ief", "image/ief"},
    {".jfif", "image/pjpeg"},
    {".jpe", "image/jpeg"},
    {".jp2", "image/jp2"},
    {".heic", "image/heic"},
    {".heif", "image/heif"},
    {".avif", "image/avif"},
    {".pbm", "image/x-portable-bitmap"},
    {".pgm", "image/x-portable-graymap"},
    {".pnm", "image/x-portable-anymap"},
    {".ppm", "image/x-portable-pixmap"},
    {".pcx", "image/x-pcx"},
    {".pct", "image/x-pict"},
    {".pic", "image/x-pict"},
    {".pict", "image/x-pict"},
    {".psd", "image/vnd.adobe.photoshop"},
    {".ras", "image/x-cmu-raster"},
    {".rgb", "image/x-rgb"},
    {".svg", "image/svg+xml"},
    {".svgz", "image/svg+xml"},
    {".tga", "image/x-targa"},
    {".tif", "image/tiff"},
    {".tiff", "image/tiff"},
    {".wbmp", "image/vnd.wap.wbmp"},
    {".xbm", "image/x-xbitmap"},
    {".xpm", "image/x-xpixmap"},
    {".xwd", "image/x-xwindowdump"},

    // Text
    {".asc", "text/plain"},
    {".bas", "text/plain"},
    {".c", "text/plain"},
    {".h", "text/plain"},
    {".conf", "text/plain"},
    {".def", "text/plain"},
    {".diff", "text/plain"},
    {".in", "text/plain"},
    {".ini", "text/plain"},
    {".list", "text/plain"},
    {".log", "text/plain"},
    {".text", "text/plain"},
    {".css", "text/css"},
    {".etx", "text/x-setext"},
    {".htc", "text/x-component"},
    {".htm", "text/html"},
    {".html", "text/html"},
    {".shtml", "text/html"},
    {".stm", "text/html"},
    {".xht", "application/xhtml+xml"},
    {".xhtml", "application/xhtml+xml"},
    {".ics", "text/calendar"},
    {".ifb", "text/calendar"},
    {".md", "text/markdown"},
    {".markdown", "text/markdown"},
    {".rtx", "text/richtext"},
    {".sgm", "text/sgml"},
    {".sgml", "text/sgml"},
    {".tsv", "text/tab-separated-values"},
    {".uls", "text/iuls"},
    {".vcf", "text/x-vcard"},
    {".vcs", "text/x-vcalendar"},
    {".vtt", "text/vtt"},
    {".srt", "application/x-subrip"},
    {".xml", "text/xml"},
    {".xsl", "text/xml"},
    {".xsd", "text/xml"},
    {".dtd", "application/xml-dtd"},
    {".js", "application/javascript"},
    {".mjs", "application/javascript"},
    {".rtf", "application/rtf"},
    {".tcl", "application/x-tcl"},
    {".tex", "application/x-tex"},
    {".texi", "application/x-texinfo"},
    {".texinfo", "application/x-texinfo"},
    {".latex", "application/x-latex"},
    {".sh", "application/x-sh"},
    {".csh", "application/x-csh"},
    {".pl", "application/x-perl"},
    {".py", "text/x-python"},
    {".java", "text/x-java-source"},
    {".yaml", "application/yaml"},
    {".yml", "application/yaml"},
    {".rss", "application/rss+xml"},
    {".atom", "application/atom+xml"},

    // Office documents
    {".doc", "application/msword"},
    {".dot", "application/msword"},
    {".docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {".dotx", "application/vnd.openxmlformats-officedocument.wordprocessingml.template"},
    {".xls", "application/vnd.ms-excel"},
    {".xla", "application/vnd.ms-excel"},
    {".xlc", "application/vnd.ms-excel"},
    {".xlm", "application/vnd.ms-excel"},
    {".xlt", "application/vnd.ms-excel"},
    {".xlw", "application/vnd.ms-excel"},
    {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {".xltx", "application/vnd.openxmlformats-officedocument.spreadsheetml.template"},
    {".ppt", "application/vnd.ms-powerpoint"},
    {".pps", "application/vnd.ms-powerpoint"},
    {".pot", "application/vnd.ms-powerpoint"},
    {".pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {".ppsx", "application/vnd.openxmlformats-officedocument.presentationml.slideshow"},
    {".potx", "application/vnd.openxmlformats-officedocument.presentationml.template"},
    {".mdb", "application/x-msaccess"},
    {".mpp", "application/vnd.ms-project"},
    {".pub", "application/x-mspublisher"},
    {".vsd", "application/vnd.visio"},
    {".wps", "application/vnd.ms-works"},
    {".wri", "application/x-mswrite"},
    {".one", "application/onenote"},
    {".msg", "application/vnd.ms-outlook"},
    {".odt", "application/vnd.oasis.opendocument.text"},
    {".ott", "application/vnd.oasis.opendocument.text-template"},
    {".ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {".ots", "application/vnd.oasis.opendocument.spreadsheet-template"},
    {".odp", "application/vnd.oasis.opendocument.presentation"},
    {".otp", "application/vnd.oasis.opendocument.presentation-template"},
    {".odg", "application/vnd.oasis.opendocument.graphics"},
    {".odf", "application/vnd.oasis.opendocument.formula"},
    {".epub", "application/epub+zip"},
    {".ps", "application/postscript"},
    {".ai", "application/postscript"},
    {".eps", "application/postscript"},
    {".dvi", "application/x-dvi"},
    {".xps", "application/vnd.ms-xpsdocument"},
    {".oxps", "application/oxps"},

    // Archives and packages
    {".7z", "application/x-7z-compressed"},
    {".arj", "application/x-arj"},
    {".bz2", "application/x-bzip2"},
    {".cab", "application/vnd.ms-cab-compressed"},
    {".cpio", "application/x-cpio"},
    {".deb", "application/vnd.debian.binary-package"},
    {".gtar", "application/x-gtar"},
    {".gz", "application/x-gzip"},
    {".tgz", "application/x-compressed"},
    {".jar", "application/java-archive"},
    {".lha", "application/x-lha"},
    {".lzh", "application/x-lzh"},
    {".rar", "application/x-rar-compressed"},
    {".rpm", "application/x-rpm"},
    {".shar", "application/x-shar"},
    {".sit", "application/x-stuffit"},
    {".tar", "application/x-tar"},
    {".xz", "application/x-xz"},
    {".z", "application/x-compress"},
    {".zip", "application/x-zip-compressed"},
    {".zst", "application/zstd"},
    {".apk", "application/vnd.android.package-archive"},
    {".msi", "application/x-msdownload"},
    {".iso", "application/x-iso9660-image"},
    {".dmg", "application/x-apple-diskimage"},

    // Programs, libraries and other binary data
    {".bin", "application/octet-stream"},
    {".class", "application/java-vm"},
    {".com", "application/x-msdownload"},
    {".dll", "application/x-msdownload"},
    {".exe", "application/x-msdownload"},
    {".so", "application/octet-stream"},
    {".swf", "application/x-shockwave-flash"},
    {".wasm", "application/wasm"},
    {".crt", "application/x-x509-ca-cert"},
    {".cer", "application/x-x509-ca-cert"},
    {".der", "application/x-x509-ca-cert"},
    {".crl", "application/pkix-crl"},
    {".p10", "application/pkcs10"},
    {".p12", "application/x-pkcs12"},
    {".pfx", "application/x-pkcs12"},
    {".p7b", "application/x-pkcs7-certificates"},
    {".p7c", "application/pkcs7-mime"},
    {".p7m", "application/pkcs7-mime"},
    {".p7s", "application/pkcs7-signature"},
    {".pem", "application/x-pem-file"},
    {".hqx", "application/mac-binhex40"},
    {".oda", "application/oda"},
    {".hlp", "application/winhlp"},
    {".chm", "application/vnd.ms-htmlhelp"},
    {".sql", "application/sql"},
    {".sqlite", "application/vnd.sqlite3"},
    {".torrent", "application/x-bittorrent"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".eot", "application/vnd.ms-fontobject"},
    {".vrml", "model/vrml"},
    {".wrl", "model/vrml"},
    {".gltf", "model/gltf+json"},
    {".glb", "model/gltf-binary"},
    {".stl", "model/stl"},
    {".obj", "model/obj"},
    {".eml", "message/rfc822"},
    {".mht", "message/rfc822"},
    {".mhtml", "message/rfc822"},
    {".nws", "message/rfc822"},
    {".ogx", "application/ogg"},

    // A later row for an extension that already has one never counts; kept so the lookup's
    // first-wins order is exercised by the table itself.
    {".mp3", "video/mpeg"},
};

// Builds the lookup map on the first call and returns that same map on every later call. A
// function-local static is initialized once, even when several threads make the first call
// together. Keys and values are views into the literals of kExtensionTypes, so no text is copied.
const std::unordered_map<std::string_view, std::string_view>& ExtensionTypes() {
  static const std::unordered_map<std::string_view, std::string_view> types = [] {
    std::unordered_map<std::string_view, std::string_view> map;
    // emplace does nothing when the key is already present, so the earliest row for an extension
    // is the one kept. For ".mp3" this keeps "audio/x-mpg", and the later "video/mpeg" row has no
    // effect. Reordering the table therefore changes the result for any extension that appears
    // more than once.
    for (const TExtensionType& row : kExtensionTypes) map.emplace(row.extension, row.contentType);  // keeps the first
    return map;
  }();
  return types;
}

}  // namespace

// Works only on the last path component. For "dir.v2/readme" the slash step leaves "readme", which
// has no dot, so the result is empty rather than ".v2/readme". Only "/" counts as a separator; a
// backslash stays part of the name.
std::string FileExtension(std::string_view fileName) {
  if (const std::size_t slash = fileName.rfind('/'); slash != std::string_view::npos)
    fileName.remove_prefix(slash + 1);
  // The last dot decides, so "backup.tar.gz" gives ".gz", not ".tar.gz". A dot-file such as
  // ".profile" gives ".profile" in full, and "notes." gives ".". Neither of those is in the table,
  // so both fall back to the default type.
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  // A copy is needed because the view points into the caller's name, and the text is about to be
  // changed.
  std::string extension(fileName.substr(dot));
  // Lower-cases only ASCII A to Z, without the locale functions, so the result does not depend on
  // the process locale. Every other byte, including the bytes of UTF-8 sequences, stays as it is.
  // "Photo.JPG" therefore gives ".jpg".
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// Looks up the extension in the shared map; the first call anywhere also builds that map. For
// "Scan.PDF" the extension is ".pdf" and the result is "application/pdf". For "data.json" the
// table has no row, so the fallback is returned.
std::string ContentTypeForFileName(std::string_view fileName) {
  const auto& types = ExtensionTypes();
  const std::string extension = FileExtension(fileName);
  // An empty extension skips the lookup. No row has an empty key, so this check only saves the
  // search.
  if (!extension.empty())
    if (const auto found = types.find(extension); found != types.end())
      return std::string(found->second);
  // The fallback for every name the table does not cover, including names without an extension.
  return "application/octet-stream";
}

}  // namespace qor::multipart
