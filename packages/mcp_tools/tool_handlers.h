#pragma once

// The handler slots of the tool registry: the functions through which the editor's views and
// services do the tools' work. Each is empty until the editor fills it; a tool whose slot is
// empty answers with its own "not available" text. What each gets and answers is said beside it
// and in the header of the tools that call it.
//
// A plain value; copied into the registry by its owner.

#include "mcp_tools/ask_user_tool.h"
#include "mcp_tools/inspection_tools.h"
#include "mcp_tools/knowledge_ask_tool.h"
#include "mcp_tools/schema_tool.h"
#include "mcp_tools/sprite_slice_tool.h"
#include "mcp_tools/tool_set.h"

namespace quorl {

struct ToolHandlers {
    // Operation and arguments -> map (browser_tools.h, git_tools.h, project_tools.h,
    // preview_control_tools.h, editor_nav_tools.h).
    ToolOpHandler browserControl;
    ToolOpHandler gitControl;
    ToolOpHandler projectControl;
    ToolOpHandler previewControl;
    ToolOpHandler editorNav;
    // Stored for the brand-kit tools, which no name reaches.
    ToolOpHandler brandKitControl;
    ToolQueryHandler getActiveEditor;

    // The live preview (inspection_tools.h).
    ToolQueryHandler inspectState;
    ToolArgsHandler records;
    ToolArgsHandler setData;
    ToolArgsHandler setState;
    ToolArgsHandler highlightElement;
    ToolQueryHandler clearHighlight;
    SelectModeHandler enterSelectMode;
    ToolQueryHandler runtimeLens;

    // Captures and films (capture_tools.h).
    ToolArgsHandler screenshotPreview;
    ToolArgsHandler screenshotPreviewFullPage;
    ToolArgsHandler screenshotEditor;
    ToolArgsHandler exportFilm;
    ToolArgsHandler seek;
    ToolArgsHandler previewComponent;

    AskUserHandler askUser;

    // The slots of the project-source, vision, generation and media tools; their tools come
    // with their own features and read these then.
    ToolQueryHandler screenFacts;
    ToolArgsHandler textMetrics;
    ToolArgsHandler listen;
    ToolArgsHandler motionStrip;
    ToolArgsHandler motionFacts;
    ToolArgsHandler contactSheet;
    // The documentation engine, for "quorl_knowledge_ask".
    KnowledgeQuestion knowledge;
    // A documentation question of the schema tool (schema_tool.h); the answer as Markdown. The
    // editor gives it the engine's answers rendered as "quorl_knowledge_ask" renders them.
    DocumentationQuestion documentationQuestion;
    ToolQueryHandler tokens;
    ToolArgsHandler generateImage;
    ToolArgsHandler generateAudio;
    ToolQueryHandler localModels;
    ToolQueryHandler localModelTasks;
    ToolArgsHandler localModelDownload;
    ToolArgsHandler cutout;
    ToolArgsHandler transcribeAudio;
    ToolArgsHandler castVoice;
    ToolArgsHandler castMusic;
    ToolArgsHandler castCharacter;
    ToolArgsHandler characterInfo;
    ToolArgsHandler rigCharacter;
    ToolArgsHandler keyframeEdit;
    ToolArgsHandler extractComponent;
    ToolQueryHandler diagnostics;
    ToolArgsHandler diagnosticsFix;
    ToolArgsHandler diagnosticsIgnore;
    // Cuts a sprite sheet into frames (sprite_slice_tool.h); empty until the media tools give one.
    SpriteSheetSlicer spriteSheetSlicer;
};

} // namespace quorl
