#!/usr/bin/env python3
"""Writes one generated site three times, from the same Markdown files: as a Quorl project (one
page per post, each a Markdown element reading its post), as a Hugo site and as an Eleventy site
(one content file per post with the same minimal layout), so that `quorl site build`, `hugo` and
`eleventy` build the same content into the same addresses ("/posts/post-0001/"). A fourth copy,
the Hugo site with Quorl's stylesheets and fonts, is for the page weight and first paint only.

usage: generate_sites.py OUT_DIR [--pages N]
"""
import argparse
import json
import pathlib

WORDS = ("site page build fast static content markdown render layout style theme link "
         "list table code block heading paragraph image quote reader author").split()


def paragraph(seed, length):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(length)).capitalize() + "."


def post_markdown(index, pages):
    """A post of about 600 words: headings, paragraphs, a list, a quote, code and links."""
    previous = (index - 2) % pages + 1
    parts = [f"Post number {index} of the generated site.", ""]
    for section in range(1, 5):
        parts += [f"## Section {section}", "", paragraph(index + section, 60), "",
                  paragraph(index * section, 45), ""]
        parts += [f"- item {section}.{item} with **bold** and _emphasis_" for item in range(1, 5)]
        parts += ["", f"> {paragraph(index + 11 * section, 20)}", ""]
    parts += ["```", f"const post = {index};", "console.log(post);", "```", "",
              f"Read the [previous post](/posts/post-{previous:04d}/) next.", ""]
    return "\n".join(parts)


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


def write_quorl(root, pages):
    manifest = {"title": "Bench", "configurations": [
        {"name": "site", "target": "web", "kind": "website"}]}
    write(root / "project.json", json.dumps(manifest, indent=2) + "\n")
    write(root / "quorl" / "main.quorl", "Markdown src:'data/posts/index.md'\n  #web pageTitle:'Bench'\n")
    write(root / "data" / "posts" / "index.md",
          "# Bench\n\n" + "\n".join(f"- [Post {i}](/posts/post-{i:04d}/)" for i in range(1, pages + 1)) + "\n")
    for i in range(1, pages + 1):
        name = f"post-{i:04d}"
        write(root / "data" / "posts" / f"{name}.md", f"# Post {i}\n\n" + post_markdown(i, pages))
        write(root / "quorl" / "posts" / f"{name}.quorl",
              f"Markdown src:'data/posts/{name}.md'\n  #web pageTitle:'Post {i}'\n")


HUGO_BASEOF = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{ .Title }}</title></head>
<body><main>{{ block "main" . }}{{ end }}</main></body></html>
"""
HUGO_SINGLE = '{{ define "main" }}{{ .Content }}{{ end }}\n'
HUGO_LIST = ('{{ define "main" }}<h1>{{ .Title }}</h1><ul>{{ range .Pages }}'
             '<li><a href="{{ .RelPermalink }}">{{ .Title }}</a></li>{{ end }}</ul>{{ end }}\n')


def write_hugo(root, pages):
    write(root / "hugo.toml", 'baseURL = "https://example.com/"\ntitle = "Bench"\n'
          'disableKinds = ["taxonomy", "term", "RSS", "sitemap", "robotsTXT"]\n')
    write(root / "layouts" / "_default" / "baseof.html", HUGO_BASEOF)
    write(root / "layouts" / "_default" / "single.html", HUGO_SINGLE)
    write(root / "layouts" / "_default" / "list.html", HUGO_LIST)
    write(root / "content" / "_index.md", '---\ntitle: "Bench"\n---\n')
    for i in range(1, pages + 1):
        write(root / "content" / "posts" / f"post-{i:04d}.md",
              f'---\ntitle: "Post {i}"\n---\n# Post {i}\n\n' + post_markdown(i, pages))


# The same Hugo site dressed as Quorl dresses its pages, for comparing the weight and the first
# paint of styled pages: the layout links the base stylesheet and the font faces of Quorl's own
# build (run-peer.sh copies them in once Quorl has built) and rules that give the Markdown's
# elements the looks Quorl's classes give them.
HUGO_STYLED_BASEOF = HUGO_BASEOF.replace(
    "<title>{{ .Title }}</title></head>",
    '<title>{{ .Title }}</title>\n<link rel="stylesheet" href="/css/base.css">\n'
    '<link rel="stylesheet" href="/css/post.css"></head>')
HUGO_STYLED_RULES = """h1 { font-size: 2em; font-weight: 700; margin: 12px 0 4px; scroll-margin-top: 88px }
p { margin: 3px 0 }
h2 { font-size: 1.6em; font-weight: 700; margin: 12px 0 4px; scroll-margin-top: 88px }
ul { list-style: disc; padding-left: 22px }
li { list-style: inherit; margin: 2px 0 }
blockquote { border-left: 3px solid currentColor; font-style: italic; margin: 4px 0; opacity: 0.7; padding-left: 10px }
"""


def write_hugo_styled(root, pages):
    write_hugo(root, pages)
    write(root / "layouts" / "_default" / "baseof.html", HUGO_STYLED_BASEOF)
    write(root / "rules.css", HUGO_STYLED_RULES)


ELEVENTY_CONFIG = """module.exports = function () {
  return {
    dir: { input: '.', includes: '_includes', output: '_site' },
    // Markdown as it is, as Hugo reads it: no template language run over the posts first.
    markdownTemplateEngine: false,
  };
};
"""
ELEVENTY_BASE = HUGO_BASEOF.replace("{{ .Title }}", "{{ title }}").replace(
    '{{ block "main" . }}{{ end }}', "{{ content | safe }}")
ELEVENTY_INDEX = ('---\ntitle: Bench\nlayout: base.njk\n---\n<h1>{{ title }}</h1><ul>'
                  '{%- for post in collections.posts %}<li><a href="{{ post.url }}">'
                  '{{ post.data.title }}</a></li>{%- endfor %}</ul>\n')


def write_eleventy(root, pages):
    write(root / "eleventy.config.js", ELEVENTY_CONFIG)
    write(root / "_includes" / "base.njk", ELEVENTY_BASE)
    write(root / "index.njk", ELEVENTY_INDEX)
    write(root / "posts" / "posts.json", json.dumps({"layout": "base.njk", "tags": "posts"}) + "\n")
    for i in range(1, pages + 1):
        write(root / "posts" / f"post-{i:04d}.md",
              f'---\ntitle: "Post {i}"\n---\n# Post {i}\n\n' + post_markdown(i, pages))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--pages", type=int, default=1000)
    args = parser.parse_args()
    out = pathlib.Path(args.out)
    write_quorl(out / "quorl-site", args.pages)
    write_hugo(out / "hugo-site", args.pages)
    write_hugo_styled(out / "hugo-styled-site", args.pages)
    write_eleventy(out / "eleventy-site", args.pages)


if __name__ == "__main__":
    main()
