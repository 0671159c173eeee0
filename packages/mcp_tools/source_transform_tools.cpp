/*
 * Passes the request's "content" to the formatter or the decompressor and answers with a code
 * block or an error result.
 */
#include "mcp_tools/source_transform_tools.h"

#include "analyzer/compression/quorl_compressor.h"
#include "analyzer/format/format_provider.h"
#include "mcp_tools/md.h"
#include "mcp_tools/tool_args.h"

#include <exception>

namespace quorl {

namespace {

// A missing "content" becomes empty text, so both tools still run.
QString contentOf(const Value& args)
{
    return tool_args::text(args, u"content").value_or(QString());
}

} // namespace

Value FormatTool::call(const Value& args)
{
    const QString source = contentOf(args);
    // The formatter reports failure by an exception, the decompressor through its Result; both end
    // as an error result.
    try {
        return mdResult(mdCode(FormatProvider::instance().format(source)));
    } catch (const std::exception& error) {
        return mdErrorResult(u"Format error: "_qs + QString::fromUtf8(error.what()));
    }
}

Value DecompressTool::call(const Value& args)
{
    const QString source = contentOf(args);
    Result<QString> plain = QuorlCompressor::instance().decompress(source);
    if (!plain)
        return mdErrorResult(u"Decompress error: "_qs + plain.error().message);
    return mdResult(mdCode(*plain));
}

} // namespace quorl
