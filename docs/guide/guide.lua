-- The pages link to each other's Markdown source and show the pictures of
-- docs/, so that they read as they are in the source tree; in the built
-- guide the links go to the HTML pages and the pictures to images/.
function Link(el)
  el.target = el.target:gsub("^([%w%-]+)%.md", "%1.html")
  return el
end

function Image(el)
  el.src = "../images/" .. el.src:match("([^/]+)$")
  return el
end
