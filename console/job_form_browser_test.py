#!/usr/bin/python3
"""New, copy, rename and remove from the console in headless Chromium, by keyboard.

Usage: job_form_browser_test.py VXSVC VXCTL DEMO_REG SCREENSHOT_DIR

With the service and the console of browser_test.py: fills the new-job form
from the keyboard only (a job every second running /bin/true) and sees the job
run; refuses a name that is taken; copies, renames and removes the job from its
page. Then every page at 1280x720 and at 390x844 (a phone): the page is never
wider than the screen, every field has a label, and the focus is visible.
Saves console-new-job.png in SCREENSHOT_DIR.
"""
import os

from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import browser_test

NAME = "Every second"
COPY = "Every second, copied"
RENAMED = "Renamed by the console"


def keys(driver, *sequence):
    ActionChains(driver).send_keys(*sequence).perform()


def active_id(driver):
    return driver.execute_script("return document.activeElement.id")


def status(driver, name):
    return driver.execute_script(
        "for (const t of document.querySelectorAll('#job-status dt'))"
        "  if (t.textContent === arguments[0]) return t.nextElementSibling.textContent;"
        "return null;", name)


def job_names(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('#jobs tbody tr')].map(r => r.dataset.job)")


def tab_to(driver, element_id, limit=30):
    """Tabs forward until `element_id` has the focus, which must be visible."""
    for _ in range(limit):
        if active_id(driver) == element_id:
            outline = driver.execute_script(
                "const s = getComputedStyle(document.activeElement);"
                "return [s.outlineStyle, s.outlineWidth]")
            assert outline[0] != "none" and outline[1] != "0px", (element_id, outline)
            return
        keys(driver, Keys.TAB)
    raise AssertionError("tabbing never reached " + element_id)


def fill_new_job(driver, wait, name):
    wait.until(lambda d: active_id(d) == "nj-name")
    keys(driver, name)
    tab_to(driver, "nj-when")
    keys(driver, "every")  # the select's type-ahead: "every N seconds or minutes"
    tab_to(driver, "nj-every")
    keys(driver, Keys.CONTROL, "a", Keys.NULL, "1")
    tab_to(driver, "nj-program")
    keys(driver, "/bin/true")


def check_layout(driver, wait, url, width, height, pages):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
    for path, ready in pages:
        driver.get(url + path)
        wait.until(lambda d: d.execute_script(ready))
        found = driver.execute_script(
            "const inputs = [...document.querySelectorAll('input, select, textarea')]"
            "  .filter(i => i.type !== 'hidden');"
            "return {page: document.documentElement.scrollWidth, view: window.innerWidth,"
            "  unlabelled: inputs.filter(i => i.labels.length === 0).map(i => i.outerHTML)}")
        # On a phone the browser widens its viewport to a wider page: hold it to the screen.
        assert found["page"] <= min(found["view"], width), (path, width, found)
        assert not found["unlabelled"], (path, found["unlabelled"])
        print(f"{width}x{height} {path}: page {found['page']} px wide, every field labelled")
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def scenario(driver, url, home):
    # A page being left while it is read gives stale elements, and a read that
    # meets the navigation itself is aborted by the browser: read again.
    wait = WebDriverWait(driver, browser_test.WAIT_S,
                         ignored_exceptions=(StaleElementReferenceException, WebDriverException))
    url = url.rstrip("/")
    login = [("/login", "return !!document.querySelector('input[name=password]')")]
    for width, height in [(1280, 720), (390, 844)]:
        check_layout(driver, wait, url, width, height, login)
    driver.get(url)
    driver.find_element(By.NAME, "password").send_keys(browser_test.PASSWORD + Keys.ENTER)
    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "#jobs tbody tr"))

    # The form is reached and filled from the keyboard; Enter submits it.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
    driver.get(url + "/new-job")
    fill_new_job(driver, wait, NAME)
    driver.save_screenshot(os.path.join(browser_test.SHOTS, "console-new-job.png"))
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    keys(driver, Keys.ENTER)
    wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "h1.job-title").text == NAME)
    wait.until(lambda d: status(d, "Runs") == "every second")
    wait.until(lambda d: status(d, "Last result") == "succeeded")
    print("new job: made from the form, runs", status(driver, "Runs"), "and",
          status(driver, "Last result"), "at", status(driver, "Last start"))

    # A name that is taken is refused with the editor's words.
    driver.get(url + "/new-job")
    wait.until(lambda d: active_id(d) == "nj-name")
    keys(driver, NAME.upper(), Keys.ENTER)
    wait.until(lambda d: "has a job" in d.find_element(By.ID, "nj-result").text)
    print("new job: a taken name is refused:", driver.find_element(By.ID, "nj-result").text)

    driver.get(url + "/job?name=" + NAME)
    wait.until(lambda d: d.find_elements(By.ID, "copy-job-name"))
    driver.find_element(By.ID, "copy-job-name").send_keys(COPY + Keys.ENTER)
    wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "h1.job-title").text == COPY)
    wait.until(lambda d: status(d, "Runs") == "every second")
    print("copy: the copy's page shows", COPY)

    wait.until(lambda d: d.find_elements(By.ID, "rename-job-name"))
    driver.find_element(By.ID, "rename-job-name").send_keys(RENAMED + Keys.ENTER)
    wait.until(lambda d: d.find_element(By.CSS_SELECTOR, "h1.job-title").text == RENAMED)
    print("rename: now", RENAMED)

    wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, "#remove-job button"))
    driver.execute_script("document.querySelector('#remove-job button').focus()")
    keys(driver, Keys.ENTER)
    wait.until(lambda d: d.switch_to.alert)
    driver.switch_to.alert.accept()
    wait.until(lambda d: d.current_url.rstrip("/") == url)
    wait.until(lambda d: NAME in (job_names(d) or []))
    names = job_names(driver)
    assert RENAMED not in names and COPY not in names, names
    print("remove: the dashboard lists", names)

    rows = "return document.querySelectorAll('#jobs tbody tr').length > 0"
    status_shown = "return document.querySelectorAll('#job-status dt').length > 0"
    pages = [("/", rows), ("/new-job", "return !!document.getElementById('nj-name')"),
             ("/job?name=" + NAME, status_shown),
             ("/log", "return !!document.getElementById('filter')"),
             ("/transfer", "return !!document.getElementById('import-file')")]
    for width, height in [(1280, 720), (390, 844)]:
        check_layout(driver, wait, url, width, height, pages)


if __name__ == "__main__":
    browser_test.main(scenario)
