// orvane_pack_assets OUT.cpp PAGE_DIR ICON.png
// orvane_pack_assets --texts OUT.cpp HEADER NAMESPACE NAME=FILE...
//
// PAGE_DIR holds index.html and assets/*.js, assets/*.css as the page build wrote them. The
// generated source defines the asset table's data (Brotli-compressed), the script module's
// content-security-policy hash and the 256 x 256 default window icon as raw RGBA bytes.
//
// With --texts, the generated source defines each NAME, declared in HEADER inside NAMESPACE as
// `extern const std::string_view NAME;`, as the exact content of FILE (scripts for pages).
#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> brotli(const std::vector<unsigned char>& data) {
    size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::vector<unsigned char> out(size);
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, data.size(), data.data(),
                               &size, out.data())) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string script_hash(const std::vector<unsigned char>& data) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, data.data(), static_cast<gssize>(data.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    std::string text = std::string("'sha256-") + base64 + "'";
    g_free(base64);
    return text;
}

std::vector<unsigned char> icon_rgba(const fs::path& path) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (pixbuf == nullptr) throw std::runtime_error(std::string("cannot decode icon: ") + error->message);
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    if (width != 256 || height != 256 || gdk_pixbuf_get_n_channels(pixbuf) != 4 ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8) {
        throw std::runtime_error("the default window icon must be a 256 x 256 RGBA image");
    }
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<unsigned char> out;
    out.reserve(256 * 256 * 4);
    for (int row = 0; row < height; ++row) {
        out.insert(out.end(), pixels + row * stride, pixels + row * stride + width * 4);
    }
    g_object_unref(pixbuf);
    return out;
}

void write_array(std::ostream& out, const std::string& name, const std::vector<unsigned char>& data) {
    out << "alignas(16) const unsigned char " << name << "[" << data.size() << "] = {";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 32 == 0) out << "\n";
        out << static_cast<unsigned>(data[i]) << ",";
    }
    out << "\n};\n";
}

// A char array (constant-initialised, so usable from any static initialiser), ending in a NUL
// that is not part of the text. Bytes above 127 are written as character literals.
void write_text_array(std::ostream& out, const std::string& name, const std::vector<unsigned char>& data) {
    out << "const char " << name << "[" << data.size() + 1 << "] = {";
    char hex[8];
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 32 == 0) out << "\n";
        if (data[i] < 128) {
            out << static_cast<unsigned>(data[i]) << ",";
        } else {
            std::snprintf(hex, sizeof hex, "'\\x%02x',", data[i]);
            out << hex;
        }
    }
    out << "0\n};\n";
}

void write_file(const char* path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) throw std::runtime_error("cannot write output");
}

// The names and headers come from the build files; they are checked all the same, since they
// are written into C++ source.
bool is_identifier(const std::string& text, bool allow_colons) {
    if (text.empty()) return false;
    for (char c : text) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && !(allow_colons && c == ':')) return false;
    }
    return true;
}

int pack_texts(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s --texts OUT.cpp HEADER NAMESPACE NAME=FILE...\n", argv[0]);
        return 2;
    }
    const std::string header = argv[3], name_space = argv[4];
    if (header.find_first_of("\"\\\n") != std::string::npos || !is_identifier(name_space, true)) {
        throw std::runtime_error("bad header or namespace");
    }
    std::ostringstream out;
    out << "// Generated by orvane_pack_assets. Do not edit.\n#include \"" << header << "\"\n\n"
        << "namespace " << name_space << " {\nnamespace {\n";
    std::ostringstream views;
    for (int i = 5; i < argc; ++i) {
        const std::string pair = argv[i];
        const auto equals = pair.find('=');
        const std::string name = pair.substr(0, equals);
        if (equals == std::string::npos || !is_identifier(name, false)) throw std::runtime_error("bad NAME=FILE: " + pair);
        write_text_array(out, name + "_TEXT", read_file(pair.substr(equals + 1)));
        views << "const std::string_view " << name << "(" << name << "_TEXT, sizeof " << name << "_TEXT - 1);\n";
    }
    out << "}  // namespace\n\n" << views.str() << "}  // namespace " << name_space << "\n";
    write_file(argv[2], out.str());
    return 0;
}

fs::path single_file(const fs::path& folder, const std::string& extension) {
    fs::path found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            if (!found.empty()) throw std::runtime_error("more than one " + extension + " asset");
            found = entry.path();
        }
    }
    if (found.empty()) throw std::runtime_error("no " + extension + " asset");
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--texts") {
        try {
            return pack_texts(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvane_pack_assets: %s\n", e.what());
            return 1;
        }
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUT.cpp PAGE_DIR ICON.png\n", argv[0]);
        return 2;
    }
    try {
        const fs::path page_dir = argv[2];
        const fs::path script = single_file(page_dir / "assets", ".js");
        const fs::path style = single_file(page_dir / "assets", ".css");
        const auto script_bytes = read_file(script);

        std::ostringstream out;
        out << "// Generated by orvane_pack_assets. Do not edit.\n#include \"config/embedded/embedded_assets.h\"\n\n"
            << "namespace orvane::embedded {\nnamespace {\n";
        write_array(out, "INDEX_HTML", brotli(read_file(page_dir / "index.html")));
        write_array(out, "SCRIPT_MODULE", brotli(script_bytes));
        write_array(out, "STYLE_SHEET", brotli(read_file(style)));
        out << "}  // namespace\n\n";
        write_array(out, "DEFAULT_WINDOW_ICON_RGBA", icon_rgba(argv[3]));
        out << "\nconst EmbeddedAsset ASSETS[3] = {\n"
            << "    {\"/index.html\", INDEX_HTML, sizeof INDEX_HTML},\n"
            << "    {\"/assets/" << script.filename().string() << "\", SCRIPT_MODULE, sizeof SCRIPT_MODULE},\n"
            << "    {\"/assets/" << style.filename().string() << "\", STYLE_SHEET, sizeof STYLE_SHEET},\n};\n"
            << "const char SCRIPT_HASH[] = \"" << script_hash(script_bytes) << "\";\n"
            << "}  // namespace orvane::embedded\n";

        write_file(argv[1], out.str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvane_pack_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
