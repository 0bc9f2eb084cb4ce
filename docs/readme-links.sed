# The README as doxygen reads it (FILTER_PATTERNS in docs/Doxyfile). Doxygen takes a Markdown link
# to a .md file for a reference to one of its own pages and warns where there is none; links to
# files of the repository become HTML links that lead from build/docs/html back into the source
# tree. Web links, links to a heading (#...) and indented code lines stay as they are.
/^    /!s#\[([^]]*)\]\(([^ :)#]+)(\#[^) ]*)?\)#<a href="../../../\2\3">\1</a>#g
