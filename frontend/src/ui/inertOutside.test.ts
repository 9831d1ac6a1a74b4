// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { holdPageOutside } from "./inertOutside";

const page = `
  <header id="bar"></header>
  <div id="row">
    <nav id="rail"></nav>
    <main id="main">
      <p id="text"></p>
      <div id="layer"><div id="dialog"></div></div>
      <aside id="panel" inert></aside>
    </main>
  </div>
  <footer id="footer"></footer>`;

const inert = () => [...document.querySelectorAll("[inert]")].map((element) => element.id).sort();

describe("the page outside a dialog", () => {
  afterEach(() => {
    document.body.innerHTML = "";
  });

  it("is inert while the dialog is held: every sibling of the layer and of its ancestors", () => {
    document.body.innerHTML = page;
    const release = holdPageOutside(document.getElementById("layer")!);
    expect(inert()).toEqual(["bar", "footer", "panel", "rail", "text"]);
    release();
    // What was inert before stays so.
    expect(inert()).toEqual(["panel"]);
  });
});
